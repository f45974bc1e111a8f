// Element trees as a container file can hold them: a screen whose tree (children listed twice,
// containers among their own descendants, the screen inside its tree), side layouts (methods,
// numbers, stretch flags, alignment to siblings or the container), collapse counts, scroll
// values, rotations, layout managers and flags come from the input. The screen is pushed on a
// view of the headless window manager, laid out, given 32 input events at input positions and
// drawn on the recording device. Scroll bars, scroll buttons, sliders, text edits, list
// containers and separators take their values (ranges, carets and selections a script could
// write, scroll targets, list sources) from the input too; lists hold nested elements and copy
// their first child per listed object. Alignment references stay among siblings and their container:
// any other reference is a stop the layout data would cause, tested by its own death test.
#include <vector>

#include "engine/script/StrudelVariables.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UILayoutManagers.h"
#include "engine/ui/UIListContainer.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UISeparator.h"
#include "engine/ui/UISlider.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/math/TrigTables.h"
#include "tests/fuzz/FuzzFontSupport.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
int32 RunCommand(const ZChar*)
{
  return 1;
}

float SmallFloat(ZTFuzzInput& ioInput)
{
  // Whole and half pixels in -512..511.5, plus the odd non-finite value.
  const int16_t raw = ioInput.Take<int16_t>();
  if (raw == INT16_MIN)
    return 1.0f / 0.0f;
  return float(raw % 2048) / 2.0f;
}

// A mouse position as the window procedure gives one: a whole number of pixels, never a
// non-finite float turned into an int by the target itself.
int32 MouseCoordinate(ZTFuzzInput& ioInput)
{
  return int32(ioInput.Take<int16_t>() % 1024);
}

ZOClass* ElementClass(uint8_t inPick)
{
  ZOClass* const classes[] = {ZOUIElement::sClass,       ZOUIContainer::sClass,    ZOUIButton::sClass,
                              ZOUITextLabel::sClass,     ZOUIProgressBar::sClass,  ZOUITextEdit::sClass,
                              ZOUIContainer::sClass,     ZOUIScrollBar::sClass,    ZOUIScrollButton::sClass,
                              ZOUISlider::sClass,        ZOUIStatBar::sClass,      ZOUIListContainer::sClass,
                              ZOUIDraggableSeparator::sClass};
  return classes[inPick % 13];
}

// The members of the newer element classes a file or a script could set.
void FillWidget(ZOUIElement* ioElement, ZTFuzzInput& ioInput, const std::vector<ZOUIContainer*>& inContainers)
{
  if (ZOUIScrollBar* bar = DynamicCast<ZOUIScrollBar>(ioElement))
  {
    bar->mIsVertical = ioInput.Byte() & 1;
    bar->SetBounds(bar->mBounds);
    const uint8_t pick = ioInput.Byte();
    bar->SetScrolledContainer(pick & 1 ? inContainers[pick % inContainers.size()] : nullptr);
    bar->mTrackingMode = ioInput.Byte() % 7;
  }
  else if (ZOUIScrollButton* button = DynamicCast<ZOUIScrollButton>(ioElement))
  {
    button->mScrollDirection = ioInput.Byte() % 6;
    button->mScrollRate = SmallFloat(ioInput);
    button->mScrollOnHover = ioInput.Byte() & 1;
    button->mScrolledContainer = inContainers[ioInput.Byte() % inContainers.size()];
  }
  else if (ZOUISlider* slider = DynamicCast<ZOUISlider>(ioElement))
  {
    slider->mIsLogarithmic = ioInput.Byte() & 1;
    slider->mMinValue = SmallFloat(ioInput);
    slider->mMaxValue = SmallFloat(ioInput);
    slider->mCurrentValue = SmallFloat(ioInput);
    slider->mSnapToValue = SmallFloat(ioInput) / 8.0f;
    slider->mTrackingMode = ioInput.Byte() % 7;
  }
  else if (ZOUITextEdit* edit = ZFIsTextEdit(ioElement))
  {
    edit->mCursorPos = int32(int8_t(ioInput.Byte()));
    edit->mSelectionEndPos = int32(int8_t(ioInput.Byte()));
    edit->mFirstCharToDrawIndex = int32(int8_t(ioInput.Byte()));
    if (ioInput.Byte() & 1)
      edit->mToExecuteOnTextChange = ZUString(u"CMD");
  }
  else if (ZOUIListContainer* list = DynamicCast<ZOUIListContainer>(ioElement))
  {
    // The registered items (rows copied from the first child, nested elements and all), a name
    // no registry entry answers, or nothing.
    const uint8_t pick = ioInput.Byte() % 3;
    list->mListSources.Append(ZUString(pick == 0 ? u"FuzzItems.mDefaultObjects" : pick == 1 ? u"Nobody.mItems" : u""));
  }
  else if (ZOUIDraggableSeparator* separator = DynamicCast<ZOUIDraggableSeparator>(ioElement))
  {
    separator->mIsHorizontal = ioInput.Byte() & 1;
    separator->mRefreshLayoutWhileMoving = ioInput.Byte() & 1;
  }
}

ZOClass* ManagerClass(uint8_t inPick)
{
  ZOClass* const classes[] = {nullptr, ZOUIUberLayoutManager::sClass, ZOUIMenuLayoutManager::sClass,
                              ZOUIGridMenuLayoutManager::sClass};
  return classes[inPick % 4];
}

int FuzzUITree(const uint8_t* inData, size_t inSize)
{
  ZTStartFontFuzzing();
  if (!gCosTable)
    ZFInitTrigTables();
  ZTFontFuzzDevice device;
  const ZCUIEngineHooks savedHooks = gUIEngineHooks;
  gUIEngineHooks.mExecuteCommand = RunCommand;
  gUIEngineHooks.mGetLocalBrain = [](int32) -> ZOObject* { return nullptr; };
  gUIEngineHooks.mMakePlayingController = [](int32) -> ZOObject* { return nullptr; };
  ZUHeadlessWindowManager* manager = new ZUHeadlessWindowManager;
  ZUPlatformWindow* window = manager->mMainWindow;
  ZTFuzzInput input(inData, inSize);

  ZOUIScreen* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  screen->SetIsRoot(true);
  const uint8_t screenFlags = input.Byte();
  screen->mCanPopSelfOffStack = screenFlags & 1;
  screen->mAllowInputFromAnyController = (screenFlags >> 1) & 1;
  screen->mShouldIgnoreFocusChangeButtons = (screenFlags >> 2) & 1;
  screen->mUseEventHandlerForInput = (screenFlags >> 3) & 1;
  screen->mLayoutManagerClass = ManagerClass(screenFlags >> 4);
  screen->mEventHandlerClass = (screenFlags >> 6) & 1 ? ZOUIEventHandler::sClass : nullptr;

  // What the lists show: up to three objects under a registered name.
  const int32 savedEntries = gNamedObjectRegistry.mEntries.GetLength();
  ZOSVObjectArray* items =
      static_cast<ZOSVObjectArray*>(ZFCreateObject(ZOSVObjectArray::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  items->SetIsRoot(true);
  const int32 itemCount = input.Byte() % 4;
  for (int32 i = 0; i < itemCount; ++i)
    items->mDefaultObjects.Append(ZFCreateObject(ZOUIElement::sClass, ZUID(), items, nullptr, nullptr, 0));
  gNamedObjectRegistry.Register(u"FuzzItems", items);

  std::vector<ZOUIElement*> all;
  std::vector<ZOUIContainer*> containers{screen};
  const int32 count = 1 + input.Byte() % 48;
  for (int32 i = 0; i < count && !input.AtEnd(); ++i)
  {
    ZOUIContainer* parent = containers[input.Byte() % containers.size()];
    ZOUIElement* element =
        static_cast<ZOUIElement*>(ZFCreateObject(ElementClass(input.Byte()), ZUID(), parent, nullptr, nullptr, 0));
    const uint8_t flags = input.Byte();
    element->mIsVisible = (flags & 1) || (flags & 2);
    element->mAcceptsFocus = (flags >> 2) & 1;
    element->mAcceptsKeyboardFocus = (flags >> 3) & 1;
    element->mShouldBeButtonTracked = (flags >> 4) & 1;
    element->mIgnoreWhenRolledOver = (flags >> 5) & 1;
    element->mUseRightClickPopUpMenu = (flags >> 6) & 1;
    if (flags >> 7)
      element->mToExecute = ZUString(u"CMD");
    element->SetBounds(ZCRect(SmallFloat(input), SmallFloat(input), SmallFloat(input), SmallFloat(input)));
    element->SetRotationDegrees(SmallFloat(input));
    element->mCurStateFlags = input.Byte() & 15;
    ZCDrawStateInfo& state = element->mDrawStateInfos.mDrawStateInfos[input.Byte() % 6];
    state.mShouldUseThisStateDrawInfo = 1;
    state.mDrawStateFlags = input.Byte() & 7;
    state.mBackgroundColor = ZCByteColor(200, 100, 50, input.Byte());
    state.mBorderColor = ZCByteColor(10, 20, 30, input.Byte());
    state.mBorderLineWidth = SmallFloat(input);
    element->SetText(ZUString(u"Fuzz"));
    for (ZCSideLayout& side : element->mSideLayouts)
    {
      const uint8_t rule = input.Byte();
      side.mMethod = rule % 4;
      side.mShouldStretch = (rule >> 2) & 1;
      side.mAlignmentSide = (rule >> 3) & 3;
      side.mNumber = SmallFloat(input) / 64.0f;
      // Siblings made so far, or the container itself.
      if ((rule >> 5) & 1)
      {
        const uint8_t pick = input.Byte();
        std::vector<ZOUIElement*> candidates{parent};
        for (ZOUIElement* other : parent->mUIElements)
          candidates.push_back(other);
        side.mAlignmentElement = candidates[pick % candidates.size()];
      }
    }
    if (ZOUIContainer* container = element->AsContainer())
    {
      container->mClipsElements = input.Byte() & 1;
      container->mIsCollapsed = input.Byte() & 1;
      container->mCollapsedElementCount = int32(input.Byte() % 8) - 1;
      container->mScrollOffset = ZCVector2(SmallFloat(input), SmallFloat(input));
      container->mScrollIncrement = ZCVector2(SmallFloat(input), SmallFloat(input));
      container->mMaxScrollPadding = ZCVector2(SmallFloat(input), SmallFloat(input));
      container->mLayoutManagerClass = ManagerClass(input.Byte());
      containers.push_back(container);
    }
    parent->AddUIElement(element, int32(input.Byte() % 4) - 1);
    FillWidget(element, input, containers);
    all.push_back(element);
  }
  // Loops a file could hold: a child listed twice, a container inside its own tree.
  const int32 loops = input.Byte() % 4;
  for (int32 i = 0; i < loops && !all.empty(); ++i)
  {
    ZOUIContainer* container = containers[input.Byte() % containers.size()];
    ZOUIElement* element = i == 0 ? screen : all[input.Byte() % all.size()];
    container->mUIElements.Append(element);
  }

  // A list with objects to show and no template is a stop (its own death test covers it): a
  // list takes its first child (one made in it) as its template now, and one without shows
  // nothing.
  for (ZOUIElement* element : all)
  {
    if (ZOUIListContainer* list = DynamicCast<ZOUIListContainer>(element))
    {
      ZOUIElement* first = list->mUIElements.IsEmpty() ? nullptr : list->mUIElements[0];
      if (first && first->mLocalContainer == list)
        list->mListItemElement = first;
      else
        list->mListSources.Clear();
    }
  }

  window->PushScreen(screen);
  screen->Layout(input.Byte() & 1);
  for (int32 e = 0; e < 32; ++e)
  {
    const uint8_t kind = input.Byte();
    const int32 mouseX = MouseCoordinate(input);
    window->SetMousePosition(mouseX, MouseCoordinate(input));
    int32 code = 2000 + kind % 7;
    switch ((kind >> 3) % 6)
    {
      case 0:
        code = 37 + input.Byte() % 4;
        break;
      case 1:
        code = 1000 + input.Byte() % 30;
        break;
      case 2:
        code = input.Byte() % 2 ? 9 : 13;
        break;
      case 3:
        code = 3004 + input.Byte() % 32;
        break;
      case 4:
        // Editing keys and characters of the text edit.
        code = input.Byte() % 2 ? 35 + input.Byte() % 12 : input.Byte() % 128;
        break;
      default:
        break;
    }
    const int32 eventKind = (kind >> 6) % 5;
    if (code == 2000)
      screen->HandleAnalogInput(0, code, eventKind, 0.0f);
    else
      screen->HandleInput(input.Byte() % 2, code, eventKind, 1.0f);
    if (window->GetTopScreen() != screen)
      break;
  }
  if (window->GetTopScreen() == screen)
  {
    ZU2DDrawer drawer;
    screen->Draw(&drawer);
    drawer.Flush();
    gFrameDeltaTime = 0.25f;
    screen->Tick();
    for (ZOUIElement* element : all)
    {
      if (element->mUIContainer)
        element->Tick();
    }
    window->PopScreen(1);
  }
  ZFDeleteWindowManager();
  while (gNamedObjectRegistry.mEntries.GetLength() > savedEntries)
    gNamedObjectRegistry.mEntries.RemoveLast();
  items->SetIsRoot(false);
  items->SetIsGarbage(true);
  screen->SetIsRoot(false);
  screen->SetIsGarbage(true);
  ZFCollectGarbage();
  gUIEngineHooks = savedHooks;
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(ui_tree, FuzzUITree)
