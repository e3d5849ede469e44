#pragma once

// Error information: the objects that describe a failed call, and the calling thread's slot that
// holds the current one.

#include "com/replacement/unknown.h"

struct ISupportErrorInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

struct IErrorInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* help_file) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* help_context) = 0;

protected:
    ~IErrorInfo() = default;
};

struct ICreateErrorInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR help_file) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD help_context) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

// A new, empty error information object.
extern "C" TVNCOM_API HRESULT STDAPICALLTYPE CreateErrorInfo(ICreateErrorInfo** info);
// Makes info (may be null) the calling thread's current error information; the slot holds a
// reference.
extern "C" TVNCOM_API HRESULT STDAPICALLTYPE SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands the calling thread's current error information to the caller and empties the slot:
// S_OK with the object, or S_FALSE and null when there is none.
extern "C" TVNCOM_API HRESULT STDAPICALLTYPE GetErrorInfo(ULONG reserved, IErrorInfo** info);
