/*
 * Supplies the COM class factory as one static object that is not reference-counted.
 * CreateInstance makes a provider and hands out the interface asked for, while LockServer feeds
 * the module count that decides whether the DLL may unload.
 */
#include "class_factory.h"

#include <new>

#include "module_count.h"
#include "thumbnail_provider.h"

namespace {

class Factory final : public IClassFactory {
public:
    IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // Static: counting references would only keep the DLL from unloading.
    IFACEMETHODIMP_(ULONG) AddRef() override { return 2; }
    IFACEMETHODIMP_(ULONG) Release() override { return 1; }

    IFACEMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        ThumbnailProvider* provider = new (std::nothrow) ThumbnailProvider();
        if (provider == nullptr) return E_OUTOFMEMORY;
        const HRESULT hr = provider->QueryInterface(iid, object);
        // The provider starts with one reference, held here. A successful QueryInterface adds the
        // caller's, so this leaves 1; after a refused interface it goes from 1 to 0 and the
        // provider deletes itself.
        provider->Release();
        return hr;
    }
    IFACEMETHODIMP LockServer(BOOL lock) override {
        if (lock)
            ModuleAddRef();
        else
            ModuleRelease();
        return S_OK;
    }
};

Factory g_factory;

}  // namespace

IClassFactory& HandlerFactory() { return g_factory; }
