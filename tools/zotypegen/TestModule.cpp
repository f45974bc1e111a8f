/*
 * Defines the reflection of a small record and two classes, supplies default values for the class
 * templates and lists the types in a table returned by ZFGetTestModuleTypes. The record's row
 * comes first because ZTMSettings holds one, and the derived class follows its parent.
 */
#include "tools/zotypegen/TestModule.h"

ZREFL_DEFINE_RECORD(ZTMVitals, ZTMVITALS_MEMBERS)
ZREFL_DEFINE_CLASS(ZTMSettings, ZTMSETTINGS_MEMBERS)
ZREFL_DEFINE_CLASS(ZTMWorldSettings, ZTMWORLDSETTINGS_MEMBERS)

static void ZFSetSettingsDefaults(ZOObject* ioTemplate)
{
  ZTMSettings* settings = static_cast<ZTMSettings*>(ioTemplate);
  settings->mTimeBetweenGC = 30.0f;
  settings->mTitle = ZUString(u"Settings");
  settings->mVitals.mHealth = 100;
  settings->mVitals.mArmour = 0.5f;
  settings->mCounts.Append(1);
  settings->mCounts.Append(2);
}

static void ZFSetWorldSettingsDefaults(ZOObject* ioTemplate)
{
  // The parent's defaults go in first, so the title set below replaces Settings with World while
  // the other values, such as mTimeBetweenGC = 30, remain.
  ZFSetSettingsDefaults(ioTemplate);
  ZTMWorldSettings* settings = static_cast<ZTMWorldSettings*>(ioTemplate);
  settings->mTitle = ZUString(u"World");
  settings->mMaxPlayers = 8;
  settings->mGravity = ZCVector3(0.0f, 0.0f, -9.8f);
}

const ZCModuleTypes& ZFGetTestModuleTypes()
{
  static const ZCTypeRow sRows[] = {
      ZFRecordTypeRow<ZTMVitals>(u"ZTMVitals"),
      ZFClassTypeRow<ZTMSettings>(u"ZTMSettings", nullptr, ZFSetSettingsDefaults),
      ZFClassTypeRow<ZTMWorldSettings>(u"ZTMWorldSettings", u"ZTMSettings", ZFSetWorldSettingsDefaults),
  };
  static const ZCModuleTypes sModule = {u"TestModule", sRows,
                                        static_cast<int32>(sizeof(sRows) / sizeof(sRows[0]))};
  return sModule;
}
