/*
 * Each class turns the general GetSetting and SetSetting calls into a pair of virtuals with names
 * of their own. The settings list holds plain CGetSetSettings pointers, so a call by key passes
 * through one of these classes and on to the card, which implements the named pair. The distinct
 * names are what let one object inherit several of these classes and still answer each
 * differently: a single GetSetting override in the card would serve all of them alike.
 */
#pragma once

#include <cstdint>

#include "settings/get_set_settings.h"

// The pixel format and the six camera mode settings, each a choice among a camera
// enumeration's entries.

class CImageFormatSetting : public CGetSetSettings {
public:
    // Image format follows the same forwarding as the modes, with the position among the node's
    // entries as its value.
    int32_t GetSetting() override { return GetImageFormatSetting(); }
    void SetSetting(int32_t value) override { SetImageFormatSetting(value); }
    virtual int32_t GetImageFormatSetting() = 0;
    virtual void SetImageFormatSetting(int32_t position) = 0;

protected:
    // Protected, so nobody can delete the card through a pointer to this class; the lists only
    // borrow such pointers.
    ~CImageFormatSetting() = default;
};

class CFramerateMode : public CGetSetSettings {
public:
    int32_t GetSetting() override { return GetFramerateMode(); }
    // The value is the position of an entry, not the number the camera stores for it.
    void SetSetting(int32_t value) override { SetFramerateMode(value); }
    virtual int32_t GetFramerateMode() = 0;
    virtual void SetFramerateMode(int32_t position) = 0;

protected:
    ~CFramerateMode() = default;
};

class CExposureMode : public CGetSetSettings {
public:
    int32_t GetSetting() override { return GetExposureMode(); }
    void SetSetting(int32_t value) override { SetExposureMode(value); }
    virtual int32_t GetExposureMode() = 0;
    virtual void SetExposureMode(int32_t position) = 0;

protected:
    ~CExposureMode() = default;
};

class CShutterMode : public CGetSetSettings {
public:
    int32_t GetSetting() override { return GetShutterMode(); }
    void SetSetting(int32_t value) override { SetShutterMode(value); }
    virtual int32_t GetShutterMode() = 0;
    virtual void SetShutterMode(int32_t position) = 0;

protected:
    ~CShutterMode() = default;
};

// Separate from CShutterMode: the card ties this one to the PresetShutter node and the other to
// ShutterMode, under different keys.
class CShutterPresetMode : public CGetSetSettings {
public:
    int32_t GetSetting() override { return GetShutterPresetMode(); }
    void SetSetting(int32_t value) override { SetShutterPresetMode(value); }
    virtual int32_t GetShutterPresetMode() = 0;
    virtual void SetShutterPresetMode(int32_t position) = 0;

protected:
    ~CShutterPresetMode() = default;
};

class CSmearlessMode : public CGetSetSettings {
public:
    int32_t GetSetting() override { return GetSmearlessMode(); }
    void SetSetting(int32_t value) override { SetSmearlessMode(value); }
    virtual int32_t GetSmearlessMode() = 0;
    virtual void SetSmearlessMode(int32_t position) = 0;

protected:
    ~CSmearlessMode() = default;
};

class CAccumulationMode : public CGetSetSettings {
public:
    int32_t GetSetting() override { return GetAccumulationMode(); }
    void SetSetting(int32_t value) override { SetAccumulationMode(value); }
    virtual int32_t GetAccumulationMode() = 0;
    virtual void SetAccumulationMode(int32_t position) = 0;

protected:
    ~CAccumulationMode() = default;
};
