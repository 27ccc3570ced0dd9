/*
 * Keeps its state in plain public fields that the overrides read and write, so a test can set an
 * answer or look at what was asked directly.
 */
#pragma once

// A keyboard whose answers a test sets and whose calls it counts.

#include <cstdint>
#include <string>

#include "Platform/AppShell/Keyboard.h"

namespace appshell
{
    class FakeKeyboard : public Keyboard
    {
    public:
        // Keeps only the latest request and leaves active, text and status alone, so a test that
        // wants the keyboard to look open sets them itself.
        void Show(const KeyboardRequest& r) override
        {
            request = r;
            ++shows;
        }
        bool IsActive() const override { return active; }
        void SetActive(bool a) override
        {
            active = a;
            ++activeCalls;
        }
        std::string GetText() const override { return text; }
        void SetText(const std::string& t) override { text = t; }
        int32_t GetStatus() const override { return status; }
        void SetCharacterLimit(int32_t) override {}
        void SetHideInput(bool) override {}
        bool GetHideInput() const override { return false; }
        // A selection given to SetSelection is dropped, so this stays at 0, 0.
        void GetSelection(int32_t& start, int32_t& length) const override { start = length = 0; }
        void SetSelection(int32_t, int32_t) override {}

        KeyboardRequest request;
        int shows = 0;
        int activeCalls = 0;
        bool active = false;
        std::string text;
        int32_t status = 0;
    };
}
