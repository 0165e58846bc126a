// A window that draws its own bar is, to Microsoft Active Accessibility, a
// client area without a name, role or value. The window is subclassed to hand
// out an IAccessible of its own for its client area (WM_GETOBJECT); it answers
// the name, the progress-bar role and the value itself and leaves everything
// else (place, parent, state, navigation) to the system's object for that
// client area. A screen reader's questions come as messages, the first sent
// to the window and the rest posted to COM's window of this thread, which
// ServeWindows dispatches while the program waits (windowsystem.cpp).
// oleacc.dll is delay-loaded, like every library that is not a
// KnownDLL (platform/win32/dlls.inc).
#include "platform/accessibility.h"

#include <wx/window.h>

#include "platform/win32/windows_api.h"

#include <commctrl.h>
#include <ole2.h>
#include <oleacc.h>

namespace platform {

namespace {

const UINT_PTR kSubclassId = 0x7E55A;

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

class ProgressObject final : public IAccessible {
public:
    ProgressObject(IAccessible* system, std::wstring name) : m_system(system), m_name(std::move(name)) {}

    void SetPercentage(int percentage) { m_percentage = percentage; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = ::InterlockedDecrement(&m_references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: screen readers call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // What the window is: answered here.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!IsSelf(child)) return m_system->get_accName(child, name);
        return Text(m_name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child)) return m_system->get_accRole(child, role);
        if (role == nullptr) return E_POINTER;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_PROGRESSBAR;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!IsSelf(child)) return m_system->get_accValue(child, value);
        return Text(std::to_wstring(m_percentage) + L"%", value);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = m_system->get_accState(child, state);
        if (SUCCEEDED(result) && IsSelf(child) && state->vt == VT_I4) state->lVal |= STATE_SYSTEM_READONLY;
        return result;
    }

    // Where it is and how it relates to the rest: the system's answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return m_system->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return m_system->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return m_system->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return m_system->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return m_system->get_accHelp(child, text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return m_system->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
        return m_system->get_accKeyboardShortcut(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return m_system->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return m_system->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override {
        return m_system->get_accDefaultAction(child, text);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long how, VARIANT child) override { return m_system->accSelect(how, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return m_system->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return m_system->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return m_system->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_system->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~ProgressObject() { m_system->Release(); }

    static HRESULT Text(const std::wstring& text, BSTR* out) {
        if (out == nullptr) return E_POINTER;
        *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    LONG m_references = 1;
    IAccessible* const m_system;
    const std::wstring m_name;
    int m_percentage = 0;
};

LRESULT CALLBACK AnswerGetObject(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR object) {
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT)
        return ::LresultFromObject(__uuidof(IAccessible), wParam, reinterpret_cast<ProgressObject*>(object));
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

struct AccessibleProgress::Impl {
    HWND window;
    ProgressObject* object;
};

AccessibleProgress::AccessibleProgress(wxWindow& window, const std::wstring& name) {
    const HWND handle = static_cast<HWND>(window.GetHandle());
    IAccessible* system = nullptr;
    if (FAILED(::CreateStdAccessibleObject(handle, OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&system))))
        return;
    auto* object = new ProgressObject(system, name);
    if (!::SetWindowSubclass(handle, AnswerGetObject, kSubclassId, reinterpret_cast<DWORD_PTR>(object))) {
        object->Release();
        return;
    }
    m_impl = std::make_unique<Impl>(Impl{handle, object});
    // The system announced the window as it opened, before it had a name.
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, handle, OBJID_CLIENT, CHILDID_SELF);
}

AccessibleProgress::~AccessibleProgress() {
    if (!m_impl) return;
    ::RemoveWindowSubclass(m_impl->window, AnswerGetObject, kSubclassId);
    // A screen reader may still hold the object: its calls fail from now on.
    ::CoDisconnectObject(m_impl->object, 0);
    m_impl->object->Release();
}

void AccessibleProgress::SetPercentage(int percentage) {
    if (!m_impl) return;
    m_impl->object->SetPercentage(percentage);
    ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, m_impl->window, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace platform
