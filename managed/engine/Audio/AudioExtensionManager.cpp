/*
 * Attaches spatializer and decoder extensions to audio sources and listeners, and drives them once
 * per RunUpdate. An attach call walks the registered definitions, picks those whose plugin name
 * matches the audio settings, resolves the extension type by name and links owner and extension to
 * each other. PrepareForPlay starts a source extension and puts it on the shared update list;
 * RunUpdate, or the extension's own OnDestroy, stops it and takes it off. The lists are created by
 * ResetStaticState, which has to run before anything else here.
 */
#include "managed/engine/Audio/AudioExtensionManager.h"

#include <string>
#include <string_view>


namespace VezozEngine
{
    namespace
    {
        const char kAudioModuleQualifiedName[] = "VezozEngine.AudioModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

        // Strips blanks only, not tabs, and returns a view into the caller's text, which must
        // outlive it. Text made of blanks alone comes back empty.
        std::string_view Trim(std::string_view text)
        {
            while (!text.empty() && text.front() == ' ')
                text.remove_prefix(1);
            while (!text.empty() && text.back() == ' ')
                text.remove_suffix(1);
            return text;
        }

        mrt::ClassInfo* FindInAssembly(std::string_view assembly, std::string_view ns, std::string_view name)
        {
            // Only the simple name of an assembly's display name selects it.
            assembly = Trim(assembly.substr(0, assembly.find(',')));
            return mrt::Registry::Get().FindClass(assembly, ns, name);
        }

        // The runtime's type-by-name lookup: "Namespace.Type, Assembly". A
        // name without an assembly part tries the audio module first, then
        // every assembly.
        mrt::Ref<mrt::Type> FindTypeByName(const std::string& qualified)
        {
            const size_t comma = qualified.find(',');
            // "A.B.C, D" splits into namespace "A.B", name "C" and assembly "D". Without a comma
            // the count is npos, so the whole text is taken as the type name.
            const std::string_view fullName = Trim(std::string_view(qualified).substr(0, comma));
            const size_t dot = fullName.rfind('.');
            const std::string_view ns = dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot);
            const std::string_view name = dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
            // Reached for an empty name and for one ending in a dot, such as "A.".
            if (name.empty())
                return nullptr;
            mrt::ClassInfo* found = nullptr;
            // A comma with nothing but blanks after it leaves this empty and counts as no assembly
            // given.
            const std::string_view assembly = comma == std::string::npos ? std::string_view() : Trim(std::string_view(qualified).substr(comma + 1));
            // A named assembly is the only one searched; a miss there does not fall back to the
            // others.
            if (!assembly.empty())
                found = FindInAssembly(assembly, ns, name);
            else
            {
                // The first hit wins: once found is set, the loop makes no further lookups.
                found = FindInAssembly(kAudioModuleQualifiedName, ns, name);
                for (mrt::Assembly* candidate : mrt::Registry::Get().Assemblies())
                    if (found == nullptr)
                        found = candidate->FindClass(ns, name);
            }
            return found != nullptr ? found->GetTypeObject() : nullptr;
        }

        PropertyName NameOf(const mrt::Ref<mrt::String>& text) { return PropertyName(text); }

        // Hands the owner's stored properties to a newly attached extension, picking the entries
        // filed under groupName. Owner is a source or a listener; both offer the same property
        // calls.
        template <class Owner, class Extension>
        void WriteExtensionProperties(Owner& owner, Extension& extension, PropertyName& groupName, const mrt::Ref<mrt::String>& typeName)
        {
            // An id of 0 marks a name not yet set. The caller passes a static field, so the first
            // name filled in is kept for later attachments until ResetStaticState.
            if (groupName.id == 0)
                groupName = NameOf(typeName);
            for (int32_t index = 0; index < owner.GetNumExtensionProperties(); ++index)
                if (owner.ReadExtensionName(index) == groupName)
                    extension.WriteProperty(owner.ReadExtensionPropertyName(index), owner.ReadExtensionPropertyValue(index));
            // Comes after the loop, so the entries are not cleared while they are still being read
            // by index.
            owner.ClearExtensionProperties(groupName);
        }

        // Gives the class name without its namespace, or an empty string when there is no type or
        // no class behind it.
        mrt::Ref<mrt::String> TypeNameOf(const mrt::Ref<mrt::Type>& type)
        {
            return type && type->GetClassInfo() != nullptr ? mrt::Str(type->GetClassInfo()->Name()) : mrt::Str("");
        }
    }

    // ExtensionDefinition ----------------------------------------------------

    mrt::Ref<mrt::Type> ExtensionDefinition::ResolveType()
    {
        // Only a successful lookup is kept. A type that was not found is looked up again on the
        // next call, so it can still resolve once its assembly is registered.
        if (!extensionType)
        {
            // Builds "Namespace.Type" or "Namespace.Type, Assembly". An empty namespace gives
            // ".Type", which the lookup splits at the dot into an empty namespace and "Type".
            std::string qualified = mrt::ToUtf8(typeNamespace) + "." + mrt::ToUtf8(typeName);
            if (!mrt::String::IsNullOrEmpty(assemblyName))
                qualified += ", " + mrt::ToUtf8(assemblyName);
            extensionType = FindTypeByName(qualified);
        }
        return extensionType;
    }

    void ExtensionDefinition::Bind(mrt::ClassBuilder<ExtensionDefinition>& c)
    {
        c.Field("assemblyName", &ExtensionDefinition::assemblyName);
        c.Field("typeNamespace", &ExtensionDefinition::typeNamespace);
        c.Field("typeName", &ExtensionDefinition::typeName);
        c.Field("extensionType", &ExtensionDefinition::extensionType);
    }

    void SpatializerDefinition::Bind(mrt::ClassBuilder<SpatializerDefinition>& c)
    {
        c.Field("pluginName", &SpatializerDefinition::pluginName);
        c.Field("definition", &SpatializerDefinition::definition);
    }

    void DecoderDefinition::Bind(mrt::ClassBuilder<DecoderDefinition>& c)
    {
        c.Field("pluginName", &DecoderDefinition::pluginName);
        c.Field("definition", &DecoderDefinition::definition);
    }

    // Extensions -------------------------------------------------------------

    void SourceExtension::OnDestroy()
    {
        // Holds a reference for the whole call, since the update list and the source's fields let
        // go of theirs below and one of those could be the last.
        mrt::Ref<SourceExtension> self(this);
        StopExtension();
        AudioExtensionManager::RemoveFromUpdateList(self);
        mrt::Ref<AudioSource> source = ownerSource.Lock();
        // True for a missing source and for a destroyed one; in both cases there are no back links
        // left to clear.
        if (!VezozEngine::Object::op_Implicit(source))
            return;
        // Each field is cleared only if it still points here, so an extension attached in the
        // meantime stays in place.
        if (source->spatialExtension.Get() == this)
            source->spatialExtension = nullptr;
        if (source->decoderExtension.Get() == this)
            source->decoderExtension = nullptr;
    }

    void SourceExtension::Bind(mrt::ClassBuilder<SourceExtension>& c)
    {
        c.Field("updateIndex", &SourceExtension::updateIndex);
        c.Method("ReadProperty", &SourceExtension::ReadProperty, {"name"});
        c.Method("WriteProperty", &SourceExtension::WriteProperty, {"name", "value"});
        c.Method("StartExtension", &SourceExtension::StartExtension);
        c.Method("StopExtension", &SourceExtension::StopExtension);
        c.Method("UpdateExtension", &SourceExtension::UpdateExtension);
        c.Method("OnDestroy", &SourceExtension::OnDestroy);
    }

    void ListenerExtension::Bind(mrt::ClassBuilder<ListenerExtension>& c)
    {
        c.Method("ReadProperty", &ListenerExtension::ReadProperty, {"name"});
        c.Method("WriteProperty", &ListenerExtension::WriteProperty, {"name", "value"});
        c.Method("UpdateExtension", &ListenerExtension::UpdateExtension);
    }

    // AudioExtensionManager --------------------------------------------------

    void AudioExtensionManager::ResetStaticState()
    {
        // Fresh lists drop every definition and every listed extension. The extensions' own
        // updateIndex values are not touched.
        listenerDefinitions = mrt::New<mrt::List<mrt::Ref<SpatializerDefinition>>>();
        sourceSpatializerDefinitions = mrt::New<mrt::List<mrt::Ref<SpatializerDefinition>>>();
        sourceDecoderDefinitions = mrt::New<mrt::List<mrt::Ref<DecoderDefinition>>>();
        updateList = mrt::New<mrt::List<mrt::Ref<SourceExtension>>>();
        nextStopCheck = 0;
        builtinsRegistered = false;
        sourceExtensionName = PropertyName();
        listenerExtensionName = PropertyName();
    }

    // Runs its queries once, until ResetStaticState clears the flag.
    void AudioExtensionManager::EnsureBuiltinsRegistered()
    {
        if (builtinsRegistered)
            return;
        // Read for their side effects on the engine only: no definition is
        // built in.
        (void)AudioSettings::GetSpatializerPluginName();
        (void)AudioSettings::GetAmbisonicDecoderPluginName();
        builtinsRegistered = true;
    }

    // Returns the source's spatializer extension, attaching one if needed, or null if
    // spatialization is off or no definition yields an extension.
    mrt::Ref<SourceExtension> AudioExtensionManager::AttachSpatializerFor(const mrt::Ref<AudioSource>& source)
    {
        // Tested before the existing extension, so a source with spatialization switched off gets
        // null even if one is attached.
        if (!source->get_spatialize())
            return nullptr;
        // A destroyed extension does not pass this test, so a new one is attached in its place.
        if (VezozEngine::Object::op_Implicit(source->spatialExtension))
            return source->spatialExtension;
        EnsureBuiltinsRegistered();
        for (int32_t i = 0; i < sourceSpatializerDefinitions->Count(); ++i)
        {
            const mrt::Ref<SpatializerDefinition> definition = (*sourceSpatializerDefinitions)[i];
            if (NameOf(AudioSettings::GetSpatializerPluginName()) != definition->pluginName)
                continue;
            const mrt::Ref<mrt::Type> type = definition->definition->ResolveType();
            mrt::Ref<SourceExtension> extension = source->AttachSpatialExtension(type);
            // A matching definition whose type cannot be attached is passed over, and a later one
            // with the same plugin name gets its turn.
            if (!VezozEngine::Object::op_Implicit(extension))
                continue;
            // Both links are made before the stored properties are written, so the extension's
            // WriteProperty can already reach its source.
            extension->ownerSource = source;
            source->spatialExtension = extension;
            WriteExtensionProperties(*source, *extension, sourceExtensionName, TypeNameOf(type));
            return extension;
        }
        return nullptr;
    }

    // Works like the spatializer form but matches the ambisonic decoder's plugin name, does not
    // depend on the source's spatialize setting and hands over no stored properties.
    mrt::Ref<SourceExtension> AudioExtensionManager::AttachDecoderFor(const mrt::Ref<AudioSource>& source)
    {
        if (VezozEngine::Object::op_Implicit(source->decoderExtension))
            return source->decoderExtension;
        EnsureBuiltinsRegistered();
        for (int32_t i = 0; i < sourceDecoderDefinitions->Count(); ++i)
        {
            const mrt::Ref<DecoderDefinition> definition = (*sourceDecoderDefinitions)[i];
            if (NameOf(AudioSettings::GetAmbisonicDecoderPluginName()) != definition->pluginName)
                continue;
            mrt::Ref<SourceExtension> extension = source->AttachDecoderExtension(definition->definition->ResolveType());
            if (!VezozEngine::Object::op_Implicit(extension))
                continue;
            extension->ownerSource = source;
            source->decoderExtension = extension;
            return extension;
        }
        return nullptr;
    }

    mrt::Ref<ListenerExtension> AudioExtensionManager::AttachSpatializerFor(const mrt::Ref<AudioListener>& listener)
    {
        if (VezozEngine::Object::op_Implicit(listener->spatialExtension))
            return listener->spatialExtension;
        EnsureBuiltinsRegistered();
        for (int32_t i = 0; i < listenerDefinitions->Count(); ++i)
        {
            const mrt::Ref<SpatializerDefinition> definition = (*listenerDefinitions)[i];
            // A listener definition may name either plugin, the spatializer or the ambisonic
            // decoder; it is skipped only if it matches neither.
            if (NameOf(AudioSettings::GetSpatializerPluginName()) != definition->pluginName &&
                NameOf(AudioSettings::GetAmbisonicDecoderPluginName()) != definition->pluginName)
                continue;
            const mrt::Ref<mrt::Type> type = definition->definition->ResolveType();
            mrt::Ref<ListenerExtension> extension = listener->AttachExtension(type);
            if (!VezozEngine::Object::op_Implicit(extension))
                continue;
            extension->ownerListener = listener;
            listener->spatialExtension = extension;
            WriteExtensionProperties(*listener, *extension, listenerExtensionName, TypeNameOf(type));
            return extension;
        }
        return nullptr;
    }

    // A null or destroyed extension is ignored, so the result of an attach call can be passed
    // straight in. Calling again starts the extension again but does not list it twice.
    void AudioExtensionManager::PrepareForPlay(const mrt::Ref<SourceExtension>& extension)
    {
        if (!VezozEngine::Object::op_Implicit(extension))
            return;
        extension->StartExtension();
        AddToUpdateList(extension);
    }

    void AudioExtensionManager::AddToUpdateList(const mrt::Ref<SourceExtension>& extension)
    {
        EnsureBuiltinsRegistered();
        // An index of -1 means not listed. Any other value is the extension's place in updateList,
        // and this test keeps it from being added twice.
        if (extension->updateIndex != -1)
            return;
        updateList->Add(extension);
        extension->updateIndex = updateList->Count() - 1;
    }

    // Removes in constant time by moving the last entry into the gap, so the order of the list is
    // not kept. An extension that is not listed fails the range test and just has its index set to
    // -1, which lets OnDestroy call this after RunUpdate already has.
    void AudioExtensionManager::RemoveFromUpdateList(const mrt::Ref<SourceExtension>& extension)
    {
        const int32_t index = extension->updateIndex;
        const int32_t count = updateList->Count();
        if (index >= 0 && index < count)
        {
            // With four entries and index 1, entry 3 moves to place 1, its updateIndex becomes 1
            // and place 3 is dropped. If the extension is itself the last, it is copied onto
            // itself and then dropped.
            const int32_t last = count - 1;
            (*updateList)[index] = (*updateList)[last];
            (*updateList)[index]->updateIndex = index;
            updateList->RemoveAt(last);
        }
        // Has to come last: when the extension was the last entry, the step above has just written
        // its old index back.
        extension->updateIndex = -1;
    }

    // GetAudioListener is with the module's other internal calls (AudioModule.cpp).

    void AudioExtensionManager::RunUpdate()
    {
        // One update has three stages: the listener's extension, then each listed source
        // extension, then a check of some entries for sources that have stopped.
        EnsureBuiltinsRegistered();
        const mrt::Ref<AudioListener> listener = mrt::As<AudioListener>(GetAudioListener());
        // The listener's extension is attached here on demand, so a listener that becomes current
        // later is picked up by the next update.
        if (VezozEngine::Object::op_Implicit(listener))
            if (mrt::Ref<ListenerExtension> extension = AttachSpatializerFor(listener))
                extension->UpdateExtension();

        // The count is read on each pass, so an extension appended by an UpdateExtension call is
        // still updated in this round.
        for (int32_t i = 0; i < updateList->Count(); ++i)
            (*updateList)[i]->UpdateExtension();

        // Removals since the last update may have left the position past the end.
        if (nextStopCheck >= updateList->Count())
            nextStopCheck = 0;
        const int32_t count = updateList->Count();
        if (count == 0)
            return;
        // A slice of the list per update, round-robin: removal swaps the last
        // element into the checked place, which the next check reads again.
        const int32_t checks = count / 8 + 1;
        // The number of checks is fixed from the count at the start: 7 entries give 1 check, 20
        // give 3. The list can shrink meanwhile, hence the second condition, which also keeps the
        // remainder below from dividing by zero.
        for (int32_t check = 0; check < checks && updateList->Count() > 0; ++check)
        {
            // With 9 entries and the position at 8, removing that entry leaves 8, so the second
            // check wraps round to 0.
            if (nextStopCheck >= updateList->Count())
                nextStopCheck = 0;
            // An own reference, which keeps the extension alive after its list entry is gone.
            const mrt::Ref<SourceExtension> extension = (*updateList)[nextStopCheck];
            const mrt::Ref<AudioSource> source = extension->ownerSource.Lock();
            // A lost, disabled or silent source ends the extension's updates. The extension stays
            // attached to its source, and PrepareForPlay can list it again.
            if (!VezozEngine::Object::op_Implicit(source) || !source->get_enabled() || !source->get_isPlaying())
            {
                extension->StopExtension();
                RemoveFromUpdateList(extension);
            }
            else
                nextStopCheck = (nextStopCheck + 1) % updateList->Count();
        }
    }

    void AudioExtensionManager::Bind(mrt::ClassBuilder<AudioExtensionManager>& c)
    {
        // The two cached property group names are not published; they are reached from C++ alone.
        c.StaticField("listenerDefinitions", &AudioExtensionManager::listenerDefinitions);
        c.StaticField("sourceSpatializerDefinitions", &AudioExtensionManager::sourceSpatializerDefinitions);
        c.StaticField("sourceDecoderDefinitions", &AudioExtensionManager::sourceDecoderDefinitions);
        c.StaticField("updateList", &AudioExtensionManager::updateList);
        c.StaticField("nextStopCheck", &AudioExtensionManager::nextStopCheck);
        c.StaticField("builtinsRegistered", &AudioExtensionManager::builtinsRegistered);
        c.Method("GetAudioListener", &AudioExtensionManager::GetAudioListener);
        c.Method("RunUpdate", &AudioExtensionManager::RunUpdate);
    }

    // Registers the classes and then resets the manager's static state, so definitions have to be
    // added after this call; earlier ones would be dropped with the old lists.
    void RegisterAudioExtensionClasses(mrt::Assembly& audioModule)
    {
        audioModule.Register<ExtensionDefinition>("VezozEngine", "ExtensionDefinition");
        audioModule.Register<SpatializerDefinition>("VezozEngine", "SpatializerDefinition");
        audioModule.Register<DecoderDefinition>("VezozEngine", "DecoderDefinition");
        audioModule.Register<SourceExtension>("VezozEngine", "SourceExtension");
        audioModule.Register<ListenerExtension>("VezozEngine", "ListenerExtension");
        audioModule.Register<AudioExtensionManager>("VezozEngine", "AudioExtensionManager");
        // The class's static initialisation.
        AudioExtensionManager::ResetStaticState();
    }
}
