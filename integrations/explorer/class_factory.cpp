#include "class_factory.h"

#include <new>

#include "module_count.h"
#include "thumbnail_provider.h"
#include "wic_decoder.h"

namespace {

// Makes objects of class T, each starting with one reference.
template <typename T>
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
        T* made = new (std::nothrow) T();
        if (made == nullptr) return E_OUTOFMEMORY;
        const HRESULT hr = made->QueryInterface(iid, object);
        made->Release();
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

Factory<ThumbnailProvider> g_handlerFactory;
Factory<WicDecoder> g_decoderFactory;

}  // namespace

IClassFactory& HandlerFactory() { return g_handlerFactory; }
IClassFactory& DecoderFactory() { return g_decoderFactory; }
