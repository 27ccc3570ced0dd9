#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

namespace MetalOperationTableTestsFile
{
    // Which class of the Metal device's chain gives the operation that runs:
    // the class a member pointer names is the last one to declare it.
    template <class Signature>
    struct LayerOf
    {
        static constexpr char Of(Signature GfxDeviceMetal::*) { return 'M'; }
        static constexpr char Of(Signature GfxDeviceMetalBase::*) { return 'B'; }
        static constexpr char Of(Signature GfxThreadableDevice::*) { return 'T'; }
        static constexpr char Of(Signature GfxDevice::*) { return 'D'; }
    };

    struct Slot
    {
        int32_t number;
        const char* name;
        char layer;
    };

#define VZ_GFX_OPERATION(no, name, result, params, args, body, ...) \
    Slot{no, #name, LayerOf<result params>::Of(&GfxDeviceMetal::name)},
    const std::vector<Slot> kSlots = {
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
    };
#undef VZ_GFX_OPERATION

    std::set<int32_t> Slots(std::initializer_list<std::pair<int32_t, int32_t>> ranges)
    {
        std::set<int32_t> slots;
        for (const auto& r : ranges)
            for (int32_t s = r.first; s <= r.second; ++s)
                slots.insert(s);
        return slots;
    }

    // The working layer of every slot; slots in neither set keep the
    // interface's own operation. 241 to 245 are shared: the full device
    // replaces some, the record-only layer gives the rest.
    const std::set<int32_t> kFullDevice = Slots({{8, 8}, {58, 58}, {70, 71}, {79, 79}, {81, 81}, {111, 112}, {147, 157},
                                                 {165, 165}, {169, 170}, {183, 184}, {206, 209}, {222, 226},
                                                 {235, 236}, {238, 239}});
    const std::set<int32_t> kRecordingLayer =
        Slots({{2, 2},     {9, 9},     {13, 20},   {22, 27},   {30, 32},   {48, 50},   {52, 56},   {59, 59},
               {63, 67},   {72, 72},   {75, 75},   {77, 78},   {80, 80},   {83, 84},   {113, 113}, {116, 118},
               {125, 127}, {129, 131}, {136, 139}, {141, 141}, {145, 146}, {160, 163}, {185, 187}, {195, 195},
               {212, 214}, {217, 217}, {227, 234}, {247, 250}, {257, 258}, {273, 273}, {276, 278}});
    const std::set<int32_t> kThreadableLayer = Slots({{62, 62}});
    const std::set<int32_t> kShared = Slots({{241, 245}});

    // Where this device's chain knowingly differs from the table, and why.
    // A slot that comes to match, or differs in another way, fails.
    struct Known
    {
        int32_t slot;
        char layer;
    };
    const Known kKnown[] = {
        // The interface's own body already does what the Metal device needs.
        {30, 'D'}, {31, 'D'}, {32, 'D'}, {238, 'D'}, {239, 'D'}, {257, 'D'}, {258, 'D'},
        // The full device holds the records these work on (GPU buffers,
        // frame timing), so the full device gives them.
        {72, 'M'}, {75, 'M'}, {77, 'M'}, {78, 'M'}, {126, 'M'}, {160, 'M'}, {162, 'M'}, {163, 'M'}, {214, 'M'},
        // The interface's operation at this slot is another one.
        {80, 'D'}, {84, 'D'}, {161, 'D'}, {242, 'D'},
        // The plug-in texture update keeps the interface's refusal: the
        // engine's update record is laid out for another device.
        {217, 'D'},
    };

    TEST(MetalOperationTable, EverySlotRunsTheLayerThatImplementsIt)
    {
        std::vector<std::string> wrong;
        for (const Slot& s : kSlots)
        {
            char expected = 'D';
            if (kFullDevice.count(s.number))
                expected = 'M';
            else if (kRecordingLayer.count(s.number))
                expected = 'B';
            else if (kThreadableLayer.count(s.number))
                expected = 'T';
            bool known = false;
            for (const Known& k : kKnown)
                if (k.slot == s.number)
                {
                    expected = k.layer;
                    known = true;
                }
            const bool ok = kShared.count(s.number) && !known ? (s.layer == 'M' || s.layer == 'B') : s.layer == expected;
            if (!ok)
                wrong.push_back(std::to_string(s.number) + " " + s.name + ": " + s.layer + " not " + expected);
        }
        for (const std::string& w : wrong)
            ADD_FAILURE() << w;
    }
}
