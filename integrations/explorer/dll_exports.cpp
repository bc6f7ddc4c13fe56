// The five exports of a self-registering COM server, and the count that
// says when the DLL may go.
#include <windows.h>

#include <cwchar>

#include "class_factory.h"
#include "handler_ids.h"
#include "module_count.h"
#include "registration.h"

namespace {

HMODULE g_module = nullptr;
LONG g_inUse = 0;

// DllInstall's command line: "user" (regsvr32 /n /i:user) for the current
// user, nothing or "machine" for every user; anything else is refused.
bool ScopeOf(LPCWSTR commandLine, RegistrationScope& scope) {
    if (commandLine == nullptr || *commandLine == L'\0' || _wcsicmp(commandLine, L"machine") == 0) {
        scope = RegistrationScope::Machine;
        return true;
    }
    if (_wcsicmp(commandLine, L"user") == 0) {
        scope = RegistrationScope::User;
        return true;
    }
    return false;
}

}  // namespace

void ModuleAddRef() { InterlockedIncrement(&g_inUse); }
void ModuleRelease() { InterlockedDecrement(&g_inUse); }
bool ModuleInUse() { return InterlockedCompareExchange(&g_inUse, 0, 0) != 0; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualCLSID(clsid, CLSID_EcgThumbnailHandler)) return HandlerFactory().QueryInterface(iid, object);
    if (IsEqualCLSID(clsid, CLSID_EcgWicDecoder)) return DecoderFactory().QueryInterface(iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() { return ModuleInUse() ? S_FALSE : S_OK; }

STDAPI DllRegisterServer() { return RegisterHandler(g_module, RegistrationScope::Machine); }

STDAPI DllUnregisterServer() { return UnregisterHandler(RegistrationScope::Machine); }

STDAPI DllInstall(BOOL install, LPCWSTR commandLine) {
    RegistrationScope scope;
    if (!ScopeOf(commandLine, scope)) return E_INVALIDARG;
    return install ? RegisterHandler(g_module, scope) : UnregisterHandler(scope);
}
