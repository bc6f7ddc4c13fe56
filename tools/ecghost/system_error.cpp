/*
 * Turns an error code into text fit for the end of a message: the system's wording is fetched with
 * its inserts left in, its trailing line ends are cut, and the subject is then put in.
 */
#include "system_error.h"

std::wstring SystemErrorText(DWORD code, const std::wstring& subject) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A code the system has no text for, say 99999, still gives "error 99999".
    std::wstring message = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return WithFirstInsert(message, subject);
}

std::wstring WithFirstInsert(std::wstring message, const std::wstring& subject) {
    std::size_t at = message.find(L"%1");
    while (at != std::wstring::npos) {
        std::size_t end = at + 2;
        // A digit here makes it another insert, such as %12.
        if (end < message.size() && message[end] >= L'0' && message[end] <= L'9') {
            at = message.find(L"%1", end);
            continue;
        }
        if (end < message.size() && message[end] == L'!') {
            const std::size_t close = message.find(L'!', end + 1);
            if (close != std::wstring::npos) end = close + 1;
        }
        message.replace(at, end - at, subject);
        // Going on behind the subject keeps a "%1" inside it from being replaced again without
        // end.
        at = message.find(L"%1", at + subject.size());
    }
    return message;
}
