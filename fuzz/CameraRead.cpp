// Reads arbitrary bytes as a stored camera (the first byte picks: bit 0 the
// type tree, bit 1 the other byte order), then runs what loading and the
// first cull run after a read: the consistency check, the matrices, the
// rectangles and the culling parameters. Damaged values must be clamped or
// refused, never trusted into a division or an index.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Camera/Camera.h"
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
    Camera* camera = CreateObjectOfType<Camera>();
    ReadStoredObject(*camera, data, size);
    camera->CheckConsistency();
    camera->GetProjectionMatrix();
    camera->GetSkyboxProjection();
    camera->GetCameraRect(false);
    camera->GetPixelRectRounded(false);
    camera->ResolveRenderingPath();
    CameraCullingParameters parameters;
    camera->FillCullingParameters(parameters);
    DestroySingleObject(camera);
    return 0;
}
