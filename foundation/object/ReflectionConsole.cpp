// The object model's console commands. Only local console input reaches this interpreter (see
// the header): it can delete, load, save and rewrite any object by path.
#include "foundation/object/ReflectionConsole.h"

#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/ObjectModelPending.h"
#include "foundation/object/ReferenceSearch.h"

namespace
{
// Upper-cases a-z only, as the C library's toupper does in the C locale.
ZUString CommandWord(const ZUString& inWord)
{
  ZUString upper = inWord;
  for (int32 i = 0; i < upper.GetStringLength(); ++i)
  {
    const ZChar c = upper.GetCString()[i];
    if (c >= u'a' && c <= u'z')
      upper[i] = static_cast<ZChar>(c - (u'a' - u'A'));
  }
  return upper;
}

void DeleteObject(const ZUString& inPath)
{
  if (inPath.GetStringLength() == 0)
    return;
  ZOObject* object = ZFFindObject(inPath.GetCString());
  if (!object)
    return;
  ZUArray<ZCAbsoluteMemoryReference> referencers;
  ZFFindReferencers(object, referencers);
  // The search collects garbage first, which frees the object when nothing reached it: look it
  // up again rather than keep a pointer that may be gone.
  object = ZFFindObject(inPath.GetCString());
  if (!object)
    return;
  if (!referencers.IsEmpty() &&
      ZFShowMessageBox(u"This Object is referenced and used in Strudel, if you delete it it will most likely "
                       u"break script, still wanna kill it? ",
                       u"Hope you know what you're doing!", 1) == 1)
  {
    return;
  }
  for (ZUObjectIterator<ZOObject> it(ZOObject::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    if (it.GetCurrent()->IsInContainerTree(object))
      it.GetCurrent()->SetIsGarbage(true);
  }
  object->SetIsGarbage(true);
}

// Without a name, the user picks the container's file; a file that another file's container
// name already claims is refused.
void LoadContainer(ZUString inName)
{
  if (inName.GetStringLength() == 0)
  {
    if (!gFileManager)
      return;
    ZUArray<ZUFileDialogFilter> filters;
    filters.Append(ZUFileDialogFilter{ZUString(u"Container"), ZUString(u"*.zo")});
    const ZUString initialFolder =
        gIniCache.GetString(u"Workspace", u"FilePaths", u"LoadContainerInitialDir", u"");
    ZUString chosen;
    if (!gFileManager->ShowOpenDialog(
            chosen, &filters, 0, nullptr,
            initialFolder.GetStringLength() > 0 ? initialFolder.GetCString() : nullptr))
    {
      return;
    }
    inName = ZUPlatformFileManager::GetFileNameWithoutExtension(chosen);
    const ZUString chosenFullPath = gFileManager->GetFullPath(chosen.GetCString());
    ZUString folder;
    chosenFullPath.GetPathPart(folder);
    gIniCache.SetString(u"Workspace", u"FilePaths", u"LoadContainerInitialDir", folder.GetCString());
    const ZUID containerID(inName.GetCString(), 1);
    const ZUString registered = gFileManager->GetContainerFileName(containerID);
    const ZUString registeredFullPath =
        registered.GetStringLength() > 0 ? gFileManager->GetFullPath(registered.GetCString()) : ZUString();
    if (!(registeredFullPath == chosenFullPath))
    {
      if (registered.GetStringLength() > 0)
      {
        ZFShowMessage(
            u"There's already a container with name '%ls' mapped to file '%ls', so we can't open another",
            inName.GetCString(), registered.GetCString());
        return;
      }
      gFileManager->SetContainerFileName(containerID, chosen);
    }
  }
  if (inName.GetStringLength() == 0)
    return;
  ZOObject* existing = ZFFindObject(inName.GetCString());
  ZOContainer* container = DynamicCast<ZOContainer>(existing);
  // A name already taken by another kind of object is not a container to make: making one
  // there would replace that object.
  if (!container && !existing)
    container = ZFCreateContainerAtPath(inName.GetCString(), ZO_NO_TEMPLATE, nullptr);
  if (!container)
    return;
  // Outside the editor a container without a file stops the program when loaded; a mistyped
  // name must not do that.
  ZUString fileName;
  if (!gIsEditor && !gIsCachingMaterialUsage && !container->mStream &&
      !ZFGetContainerFileName(container->mID, fileName))
  {
    ZFPrintf(gTextWriter, u"Unable to find file for container '%ls'", container->mID.GetName());
    return;
  }
  container->Load();
}

void GetMember(const ZUString& inObject, const ZUString& inPath)
{
  if (inObject.GetStringLength() == 0 || inPath.GetStringLength() == 0)
    return;
  ZOObject* object = ZFGetObjectByPathOrID(inObject.GetCString());
  ZUString value;
  if (!object)
  {
    // A name no object has may be one the registry knows ("Game" for the running game logic).
    const ZUString path = ZUString::Format(u"%ls.%ls", inObject.GetCString(), inPath.GetCString());
    gNamedObjectRegistry.GetValueAsString(path.GetCString(), value);
    if (value == path)
      return;
  }
  else
  {
    object->mClass->GetFullPathMemberVarAsString(value, object, inPath.GetCString(), 0);
  }
  if (gTextWriter)
  {
    gTextWriter->WriteLine(value.GetCString());
    gTextWriter->WriteLine(u"\n");
  }
}

// The value is the whole rest of the line after the member path, blanks included.
void SetMember(const ZChar* inLine, const ZUString& inObject, const ZUString& inPath, const ZChar* inValue)
{
  if (inObject.GetStringLength() == 0 || inPath.GetStringLength() == 0 || *inValue == 0)
    return;
  ZOObject* object = ZFGetObjectByPathOrID(inObject.GetCString());
  // As GET does: a name no object has may be one the registry knows ("Game").
  if (!object)
    object = gNamedObjectRegistry.FindObject(inObject.GetCString());
  if (!object)
    return;
  object->mClass->SetFullPathMemberVarFromString(object, inPath.GetCString(), 0, inValue);
  ZFPrintf(gTextWriter, u"Done Executing: %ls\n", inLine);
  ZFPrintf(gTextWriter, u"Done\n");
}
}  // namespace

int ZFExecuteReflectionCommand(const ZChar* inLine)
{
  if (!inLine)
    return 0;
  const ZChar* cursor = inLine;
  ZUString word;
  ZFGetNextWord(word, cursor);
  const ZUString command = CommandWord(word);
  ZUString first;
  ZUString second;

  if (command == u"DELETE")
  {
    ZFGetNextWord(first, cursor);
    DeleteObject(first);
  }
  else if (command == u"LOAD")
  {
    ZFGetNextWord(first, cursor);
    LoadContainer(first);
  }
  else if (command == u"UNLOAD")
  {
    ZFGetNextWord(first, cursor);
    if (ZOContainer* container = first.GetStringLength() > 0 ? ZFFindContainer(first.GetCString()) : nullptr)
      container->Unload();
  }
  else if (command == u"SAVE")
  {
    ZFGetNextWord(first, cursor);
    if (ZOContainer* container = first.GetStringLength() > 0 ? ZFFindContainer(first.GetCString()) : nullptr)
      container->Save(EFSM_UserRequested);
  }
  else if (command == u"SAVEALL")
  {
    // Saving can create objects (and grow the table): gather the containers first.
    ZUArray<ZOContainer*> dirty;
    for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    {
      if (it.GetCurrent()->mNeedsSave)
        dirty.Append(it.GetCurrent());
    }
    for (int32 i = 0; i < dirty.GetLength(); ++i)
      dirty[i]->Save(EFSM_UserRequested);
  }
  else if (command == u"GET")
  {
    ZFGetNextWord(first, cursor);
    ZFGetNextWord(second, cursor);
    GetMember(first, second);
  }
  else if (command == u"SET")
  {
    ZFGetNextWord(first, cursor);
    ZFGetNextWord(second, cursor);
    ZFSkipWhitespace(cursor);
    SetMember(inLine, first, second, cursor);
  }
  else if (command == u"QUIT" || command == u"Q")
  {
    ZFRequestQuit(0);
  }
  else if (command == u"OBJECTCOUNT")
  {
    ZFPrintf(gTextWriter, u"ObjectCount: %i", ZOObject::GetObjectCount());
  }
  else
  {
    return 0;
  }
  return 1;
}
