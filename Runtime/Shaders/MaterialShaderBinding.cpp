// The materials' view of the parsed shader runtime, and the hooks that tie
// materials and the script mapper to it.

#include "Runtime/GfxDevice/ShaderInstancing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKit.h"

namespace
{
    // The single way from a shader to its parsed form in this table; the callers below treat a
    // null result as "no parsed form yet".
    ShaderKitShader* KitOf(Shader& shader) { return shader.GetShaderKitShader(); }

    const ShaderPropertySheet* DefaultProperties(Shader& shader)
    {
        ShaderKitShader* kit = KitOf(shader);
        return kit != nullptr ? kit->GetDefaultProperties() : nullptr;
    }

    // A shader may point at the shared error kit, so a non-null kit alone proves nothing; the
    // pointer comparison tells the placeholder from a form of its own.
    bool HasRealParsedForm(Shader& shader)
    {
        ShaderKitShader* kit = KitOf(shader);
        return kit != nullptr && kit != GetSharedErrorShaderKit();
    }

    // Counts on the first usable subshader, and gives 0 when there is no kit or the index falls
    // outside the kit's subshaders.
    int32_t PassCount(Shader& shader)
    {
        ShaderKitShader* kit = KitOf(shader);
        const int32_t sub = shader.GetFirstUsableSubShaderIndex();
        if (kit == nullptr || sub < 0 || sub >= kit->GetSubShaderCount())
            return 0;
        return kit->GetSubShader(sub).GetPassCount();
    }

    // Uses the subshader index the caller passes, not the first usable one that PassCount picks.
    // Either index out of range gives -1 before anything is applied.
    int32_t ApplyPass(Shader& shader, int32_t subShaderIndex, int32_t passIndex, const ShaderPropertySheet& sheet,
                      GlobalShaderState& state, uint32_t stateHash, bool /*flag*/)
    {
        ShaderKitShader* kit = KitOf(shader);
        if (kit == nullptr || subShaderIndex < 0 || subShaderIndex >= kit->GetSubShaderCount())
            return -1;
        ShaderKitSubShader& sub = kit->GetSubShader(subShaderIndex);
        if (passIndex < 0 || passIndex >= sub.GetPassCount())
            return -1;
        return sub.GetPass(passIndex)->ApplyPass(stateHash, &sheet, state, &shader, nullptr, nullptr, nullptr);
    }

    Shader* ErrorShader() { return Shader::GetErrorShader(); }

    // Writes only what it can compute: with no kit both hashes keep the caller's values, and
    // without a shadow-caster pass parameterHash does. Callers must therefore initialise both.
    void ComputeHashes(Shader& shader, const ShaderKeywordSet& keywords, uint8_t dataFlags, const ShaderPropertySheet& sheet,
                       uint32_t& parameterHash, uint32_t& stateHash)
    {
        ShaderKitShader* kit = KitOf(shader);
        if (kit == nullptr)
            return;
        if (ShaderKitPass* caster = shader.GetShadowCasterPass())
        {
            // A copy, so that the instancing keywords added below count towards the hash without
            // changing the material's own set.
            ShaderKeywordSet set = keywords;
            if (IsInstancingSupported())
            {
                // With the material's instancing flag set, the instancing variant wins over the
                // procedural one when the pass has both. With the flag clear, only the procedural
                // variant can add a keyword.
                if (dataFlags & kSharedMaterialInstancing)
                {
                    if (caster->hasInstancingVariant)
                        set.Enable(kShaderKeywordInstancingOn);
                    else if (caster->hasProceduralInstancingVariant)
                        set.Enable(kShaderKeywordProceduralInstancingOn);
                }
                else if (caster->hasProceduralInstancingVariant)
                    set.Enable(kShaderKeywordProceduralInstancingOn);
            }
            parameterHash = caster->state.ComputeParameterHash(set, &sheet, &shader);
        }
        // There may be no global state yet; both calls below then get null globals.
        GlobalShaderState* global = GlobalShaderState::Get();
        const ShaderPropertySheet* globals = global != nullptr ? &global->properties : nullptr;
        // The key must be computed first, because the next call takes it together with the
        // subshaders' device states.
        stateHash = ComputeStateKey(kit->statePropertyIds, &sheet, globals);
        AddDeviceStateSetsForPasses(kit->subShaders, stateHash, &sheet, globals);
    }

    // Searches the same kit list that ComputeHashes hands to ComputeStateKey, then the shadow
    // caster's own list. A change to the inputs of one function has to be matched in the other.
    bool IsHashedProperty(Shader& shader, int32_t name)
    {
        ShaderKitShader* kit = KitOf(shader);
        if (kit == nullptr)
            return false;
        for (int32_t id : kit->statePropertyIds)
            if (id == name)
                return true;
        if (ShaderKitPass* caster = shader.GetShadowCasterPass())
            for (int32_t id : caster->state.stateProperties)
                if (id == name)
                    return true;
        return false;
    }

    // Entries are positional and must follow the field order of MaterialShaderRuntime. The table
    // has static storage because only its address is handed over.
    const MaterialShaderRuntime kShaderKitRuntime = {&DefaultProperties, &HasRealParsedForm, &PassCount, &ApplyPass,
                                                     &ErrorShader,       &ComputeHashes,     &IsHashedProperty};

    // Gives null while no script mapper is loaded, so a lookup by name can be made early.
    Shader* FindShaderThroughMapper(const char* name)
    {
        ScriptMapper* mapper = GetScriptMapperIfLoaded();
        return mapper != nullptr ? mapper->FindShader(name) : nullptr;
    }
}

void InstallMaterialHooks()
{
    SetMaterialShaderRuntime(&kShaderKitRuntime);
    SetShaderDestroyedHandler(&Material::OnShaderDestroyed);
    SetShaderNameLookup(&FindShaderThroughMapper);
}

// Undoes the installation in reverse order, the runtime table going last.
void RemoveMaterialHooks()
{
    SetShaderNameLookup(nullptr);
    SetShaderDestroyedHandler(nullptr);
    SetMaterialShaderRuntime(nullptr);
}
