// Reads arbitrary bytes as a stored flare (the first byte picks: bit 0 the
// type tree, bit 1 the other byte order), then runs what drawing reads of it:
// the consistency check, every element's image rectangle and the quads of a
// flare in front of the camera.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Graphics/FlareManager.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    Flare* flare = CreateObjectOfType<Flare>();
    ReadStoredObject(*flare, data, size);
    flare->CheckConsistency();
    if (flare->m_Elements.size() <= 4096)
    {
        for (const FlareElement& element : flare->m_Elements)
        {
            float rect[4];
            GetFlareImageRect(flare->m_TextureLayout, element.m_ImageIndex, 0.01f, 0.01f, rect);
        }
        FlareEntry entry;
        entry.position = Vector3f(1.0f, 2.0f, -10.0f);
        entry.brightness = 1.0f;
        std::vector<FlareVertex> quads;
        FlareManager::BuildFlareQuads(*flare, entry, 0.5f, Matrix4x4f::identity, 0.3f, Vector2f(0.01f, 0.01f), 1.0f,
                                      (selector & 4) != 0, quads);
    }
    DestroySingleObject(flare);
    return 0;
}
