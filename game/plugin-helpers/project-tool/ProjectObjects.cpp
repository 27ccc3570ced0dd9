/*
 * Builds and edits the objects of a build project, each of which is an identifier plus a
 * dictionary of entries that constructors and setters fill and change. Objects refer to one
 * another by identifier text and not by pointer: a build file holds the identifier of its file
 * reference, a phase those of its build files, a group those of its children. Init must run before
 * a constructor adds entries, because it makes the dictionary and the identifier anew. Containers
 * fetched through EntryOrNew or ListSetting are the stored ones, so adding to them changes the
 * object directly. Build configurations gather their settings in one nested dictionary, where
 * ListSetting turns a plain text into a list before values are added.
 */
#include "game/plugin-helpers/project-tool/ProjectObjects.h"

#include <map>
#include <memory>
#include <random>
#include <string_view>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/plugin-helpers/project-tool/ProjectText.h"
#include "managed/engine/Debug.h"

namespace Game::ProjectTool
{
    namespace
    {

        // The format's keys and fixed texts.
        constexpr const char16_t* kFileRef = u"fileRef";
        constexpr const char16_t* kSettings = u"settings";
        constexpr const char16_t* kAttributes = u"ATTRIBUTES";
        constexpr const char16_t* kCompilerFlags = u"COMPILER_FLAGS";
        constexpr const char16_t* kFiles = u"files";
        constexpr const char16_t* kName = u"name";
        constexpr const char16_t* kPath = u"path";
        constexpr const char16_t* kSourceTree = u"sourceTree";
        constexpr const char16_t* kLastKnownFileType = u"lastKnownFileType";
        constexpr const char16_t* kExplicitFileType = u"explicitFileType";
        constexpr const char16_t* kChildren = u"children";
        constexpr const char16_t* kMainGroup = u"mainGroup";
        constexpr const char16_t* kKnownRegions = u"knownRegions";
        constexpr const char16_t* kWeak = u"Weak";
        constexpr const char16_t* kCopyAttributes[] = {u"CodeSignOnCopy", u"RemoveHeadersOnCopy"};
        constexpr const char16_t* kGroupTree = u"<group>";
        // TreeText indexes this table with the numeric value of TreeKind, so the order here must
        // follow the enumeration.
        constexpr const char16_t* kTrees[] = {u"<absolute>", u"<group>", u"BUILT_PRODUCTS_DIR", u"DEVELOPER_DIR", u"SDKROOT", u"SOURCE_ROOT"};

        // One known extension, dot included. A null phase marks a file that joins no build phase,
        // such as a header.
        struct FileKind
        {
            const char16_t* extension;
            const char16_t* type;
            const char16_t* phase;
        };
        constexpr const char16_t* kFrameworks = u"PBXFrameworksBuildPhase";
        constexpr const char16_t* kSources = u"PBXSourcesBuildPhase";
        constexpr const char16_t* kResources = u"PBXResourcesBuildPhase";
        // The extensions the tool knows, their file types and the phase their
        // files join.
        constexpr FileKind kFileKinds[] = {
            {u".a", u"archive.ar", kFrameworks},
            {u".framework", u"wrapper.framework", kFrameworks},
            {u".tbd", u"sourcecode.text-based-dylib-definition", kFrameworks},
            {u".dylib", u"compiled.mach-o.dylib", kFrameworks},
            {u".m", u"sourcecode.c.objc", kSources},
            {u".mm", u"sourcecode.cpp.objcpp", kSources},
            {u".c", u"sourcecode.c.c", kSources},
            {u".cpp", u"sourcecode.cpp.cpp", kSources},
            {u".swift", u"sourcecode.swift", kSources},
            {u".png", u"image.png", kResources},
            {u".jpg", u"image.jpeg", kResources},
            {u".jpeg", u"image.jpeg", kResources},
            {u".xib", u"file.xib", kResources},
            {u".storyboard", u"file.storyboard", kResources},
            {u".bundle", u"wrapper.plug-in", kResources},
            {u".strings", u"text.plist.strings", kResources},
            {u".plist", u"text.plist.xml", kResources},
            {u".json", u"text.json", kResources},
            {u".xcassets", u"folder.assetcatalog", kResources},
            {u".txt", u"text", kResources},
            {u".h", u"sourcecode.c.h", nullptr},
            {u".hpp", u"sourcecode.cpp.h", nullptr},
            {u".entitlements", u"text.plist.entitlements", nullptr},
            {u".xcconfig", u"text.xcconfig", nullptr},
        };
        // The comparison is exact and case-sensitive, so .PNG is not found. The result points into
        // the constant table and stays valid for the whole run.
        const FileKind* FindFileKind(std::u16string_view extension)
        {
            for (const FileKind& k : kFileKinds)
                if (extension == k.extension)
                    return &k;
            return nullptr;
        }

        const char* const kKindMismatch = "Project object: the data of a %s name another kind; their kind stands.";
        const char* const kUnknownExtension = "Project file reference: the file type of extension '";
        const char* const kUnknownExtensionEnd = "' is unknown; the file keeps no type.";

        // Declared ahead because the two overloads call each other: the dictionary form needs this
        // one for its values, and a value that is itself a dictionary comes back through its
        // ToString.
        std::u16string TextForm(const mrt::Ref<mrt::Object>& value);

        // Each entry ends with a semicolon and a blank, the last one included: a with the text 1
        // and b with null give {a = 1; b = null; }.
        std::u16string TextForm(const ProjectDictionary& d)
        {
            std::u16string out = u"{";
            d.ForEach([&out](const mrt::Ref<mrt::String>& k, const mrt::Ref<mrt::Object>& v) {
                out += std::u16string(k->View()) + u" = " + TextForm(v) + u"; ";
            });
            return out + u"}";
        }

        std::u16string TextForm(const mrt::Ref<mrt::Object>& value)
        {
            if (!value)
                return u"null";
            return std::u16string(mrt::ViewOf(value->ToString()));
        }

        // The identity test comes first and also makes two nulls equal; after it, Equals is called
        // only when both objects exist.
        bool SameValue(const mrt::Ref<mrt::Object>& a, const mrt::Ref<mrt::Object>& b)
        {
            return a.Get() == b.Get() || (a && b && a->Equals(b.Get()));
        }
    }

    // Gives null for an absent key. A key stored with a null value gives null too, so ContainsKey
    // is the way to tell the two apart.
    mrt::Ref<mrt::Object> ProjectDictionary::Find(const mrt::Ref<mrt::String>& key) const
    {
        mrt::Ref<mrt::Object> v;
        m_Entries->TryGetValue(key, v);
        return v;
    }

    void ProjectDictionary::Append(const ProjectDictionary& other)
    {
        other.ForEach([this](const mrt::Ref<mrt::String>& k, const mrt::Ref<mrt::Object>& v) { Add(k, v); });
    }

    void ProjectDictionary::Append(const SortedProjectDictionary& other)
    {
        other.ForEach([this](const mrt::Ref<mrt::String>& k, const mrt::Ref<mrt::Object>& v) { Add(k, v); });
    }

    mrt::Ref<mrt::String> ProjectDictionary::ToString() const { return mrt::String::New(TextForm(*this)); }

    // The key is kept twice: its characters as the map key, and the original string object beside
    // the value, to be handed out again. A null key is refused first, since its characters are
    // needed.
    void SortedProjectDictionary::Add(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value)
    {
        if (!key)
            mrt::Throw<mrt::ArgumentNullException>("key");
        // One emplace both looks up and inserts. On a duplicate the entry already present stays
        // unchanged and the call raises.
        if (!m_Entries.emplace(std::u16string(key->View()), std::make_pair(key, value)).second)
            mrt::Throw<mrt::ArgumentException>("An item with the same key has already been added.");
    }

    // Entries go in one by one, so when a duplicate key raises, those added before it remain. The
    // values are shared and not copied: a nested list stays the same object in both dictionaries.
    void SortedProjectDictionary::Append(const ProjectDictionary& other)
    {
        other.ForEach([this](const mrt::Ref<mrt::String>& k, const mrt::Ref<mrt::Object>& v) { Add(k, v); });
    }

    // Removes the first match only; a value that is stored twice is still contained once
    // afterwards.
    bool ProjectList::Remove(const mrt::Ref<mrt::Object>& value)
    {
        for (auto it = m_Items.begin(); it != m_Items.end(); ++it)
            if (SameValue(*it, value))
            {
                // The erase invalidates the iterator, so the loop must be left at once.
                m_Items.erase(it);
                return true;
            }
        return false;
    }

    bool ProjectList::Contains(const mrt::Ref<mrt::Object>& value) const
    {
        for (const mrt::Ref<mrt::Object>& item : m_Items)
            if (SameValue(item, value))
                return true;
        return false;
    }

    // Each item is followed by a comma and a blank, the last one too, so the items a and b give
    // {a, b, }.
    mrt::Ref<mrt::String> ProjectList::ToString() const
    {
        std::u16string out = u"{";
        for (const mrt::Ref<mrt::Object>& item : m_Items)
            out += TextForm(item) + u", ";
        return mrt::String::New(out + u"}");
    }

    ProjectObject::ProjectObject() { Init(nullptr, nullptr); }

    ProjectObject::ProjectObject(const mrt::Ref<mrt::String>& givenId)
    {
        Init(nullptr, nullptr);
        // The null test must come first, since IsObjectId raises on null. A text that is no valid
        // identifier is passed over silently, and the fresh one from Init stays.
        if (givenId && IsObjectId(givenId))
            id = givenId;
    }

    ProjectObject::ProjectObject(const mrt::Ref<mrt::String>& givenId, const mrt::Ref<ProjectDictionary>& givenData)
    {
        Init(givenId, &givenData);
    }

    // The data comes as a pointer to a reference so that two cases stay apart: a null pointer
    // means that no data was offered, while a null reference behind it is an error. Init can run
    // more than once on an object, since derived constructors call it after the base constructor
    // has done so; each run starts over with a new dictionary and identifier, so entries added
    // earlier are lost.
    void ProjectObject::Init(const mrt::Ref<mrt::String>& givenId, const mrt::Ref<ProjectDictionary>* givenData)
    {
        data = mrt::New<ProjectDictionary>();
        data->Add(ProjectText(ProjectKeys::kKind), ProjectText(KindName()));
        id = NewObjectId();
        if (givenData == nullptr)
            return;
        if (!*givenData)
            mrt::Throw<mrt::ArgumentNullException>("data");
        if (givenId && IsObjectId(givenId))
            id = givenId;
        const mrt::Ref<mrt::Object> kind = (*givenData)->Find(ProjectText(ProjectKeys::kKind));
        // A missing kind is reported like a wrong one, and loading goes on in both cases. The
        // given entries are then put in with Set and not Add, because the kind entry is already
        // there: a different kind in the data replaces it, and without one the object's own kind
        // stays.
        if (!kind || !kind->Equals(ProjectText(KindName()).Get()))
        {
            const std::string kindName = mrt::String::New(KindName())->ToUtf8();
            char line[256];
            // A longer message is cut at 255 characters and still terminated.
            std::snprintf(line, sizeof(line), kKindMismatch, kindName.c_str());
            VezozEngine::Debug::LogError(mrt::Str(line));
        }
        (*givenData)->ForEach([this](const mrt::Ref<mrt::String>& k, const mrt::Ref<mrt::Object>& v) { data->Set(k, v); });
    }

    // Makes an identifier on demand if the field was emptied, so that whatever stores the result
    // as a reference holds a usable one. Later calls return the same identifier.
    mrt::Ref<mrt::String> ProjectObject::GetObjectId()
    {
        if (mrt::String::IsNullOrEmpty(id))
            id = NewObjectId();
        return id;
    }

    // Never gives null: a dictionary that was taken away is replaced by an empty one, without the
    // kind entry that Init sets.
    const mrt::Ref<ProjectDictionary>& ProjectObject::Data()
    {
        if (!data)
            data = mrt::New<ProjectDictionary>();
        return data;
    }

    mrt::Ref<mrt::String> ProjectObject::ToString() const
    {
        // Reads the field and not Data(), which would create a missing dictionary and cannot be
        // called on a const object.
        return mrt::String::New(std::u16string(mrt::ViewOf(id)) + u" " + (data ? TextForm(*data) : u"{}"));
    }

    mrt::Ref<mrt::String> ProjectObject::NewObjectId()
    {
        // A version-4 GUID's 32 digits from the system's random source,
        // the first 8 dropped.
        // Opened once: the tool is single-threaded, and a device per
        // identifier would open the system's source for every object. Made
        // at the first identifier: held by value, its 5 KiB sat in the static
        // storage every thread of the process zeroes when it starts.
        static thread_local std::unique_ptr<std::random_device> t_Source;
        if (!t_Source)
            t_Source = std::make_unique<std::random_device>();
        std::random_device& source = *t_Source;
        uint8_t bytes[16];
        // Four draws of 32 bits fill the 16 bytes, the lowest byte of each draw first.
        for (int i = 0; i < 16; i += 4)
        {
            const uint32_t r = source();
            for (int b = 0; b < 4; ++b)
                bytes[i + b] = static_cast<uint8_t>(r >> (8 * b));
        }
        // Fixes the version in the high half of byte 6 and the variant in the top two bits of byte
        // 8: a drawn FF becomes 4F in the first and BF in the second.
        bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
        bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
        static const char16_t kHex[] = u"0123456789ABCDEF";
        std::u16string digits;
        for (const uint8_t b : bytes)
        {
            digits += kHex[b >> 4];
            digits += kHex[b & 0xF];
        }
        // The remaining 24 digits, bytes 4 to 15, are just the length IsObjectId asks for. Because
        // of the fixed bits the fifth digit is always 4 and the ninth is 8, 9, A or B, which
        // leaves 90 random bits. Nothing here compares the result with identifiers already in use.
        return mrt::String::New(digits.substr(8));
    }

    // Accepts 24 hexadecimal digits in either case, although NewObjectId writes capitals only.
    // Null raises instead of giving false, so callers that allow null must test for it first.
    bool ProjectObject::IsObjectId(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::ArgumentNullException>("text");
        const std::u16string_view v = text->View();
        if (v.size() != 24)
            return false;
        for (const char16_t c : v)
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
                return false;
        return true;
    }

    // An absent entry gives null, while an entry that is not a text fails in the cast and is not
    // taken for a missing one.
    mrt::Ref<mrt::String> ProjectObject::TextEntry(const char16_t* key)
    {
        const mrt::Ref<mrt::Object> v = Data()->Find(ProjectText(key));
        return v ? mrt::Cast<mrt::String>(v) : nullptr;
    }

    // Returns the stored container itself, so the caller's additions need no writing back. Asking
    // is enough to create the entry: even a query made through this method can leave an empty
    // container in the object. As the template is defined here, other sources cannot instantiate
    // it.
    template <class T> mrt::Ref<T> ProjectObject::EntryOrNew(const char16_t* key)
    {
        const mrt::Ref<mrt::String> k = ProjectText(key);
        if (const mrt::Ref<mrt::Object> v = Data()->Find(k))
            return mrt::Cast<T>(v);
        mrt::Ref<T> made = mrt::New<T>();
        Data()->Add(k, made);
        return made;
    }

    BuildFileObject::BuildFileObject(const mrt::Ref<FileReferenceObject>& fileReference, bool weak)
    {
        Init(nullptr, nullptr);
        if (!fileReference)
            mrt::Throw<mrt::ArgumentNullException>("fileRef");
        Add(ProjectText(kFileRef), fileReference->GetObjectId());
        // Called while there are no settings yet, so with weak false nothing is stored and the
        // build file gets no settings entry from this step.
        SetWeakLink(weak);
        // The flags are taken over at this moment; changing them on the file reference later does
        // not reach this build file.
        const std::u16string_view flags = mrt::ViewOf(fileReference->compilerFlags);
        if (flags.empty())
            return;
        size_t start = 0;
        // Splits the text at commas. The flags -a,-b,-a are passed on one at a time, and
        // AddCompilerFlag leaves out the repeat, so the stored text is -a -b. The last piece has
        // no comma behind it and ends the loop.
        for (;;)
        {
            const size_t comma = flags.find(u',', start);
            AddCompilerFlag(mrt::String::New(flags.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start)));
            if (comma == std::u16string_view::npos)
                break;
            start = comma + 1;
        }
    }

    mrt::Ref<mrt::String> BuildFileObject::FileRefId() { return mrt::Cast<mrt::String>(Data()->Get(ProjectText(kFileRef))); }

    // The result tells whether the request could be met, not whether something changed. Taking the
    // mark away when there are no settings counts as done, and false is returned only when there
    // are settings without an attribute list and weak is false.
    bool BuildFileObject::SetWeakLink(bool weak)
    {
        const mrt::Ref<mrt::Object> settingsEntry = Data()->Find(ProjectText(kSettings));
        if (!settingsEntry)
        {
            if (!weak)
                return true;
            mrt::Ref<ProjectDictionary> settings = mrt::New<ProjectDictionary>();
            settings->Add(ProjectText(kAttributes), mrt::New<ProjectList>(ProjectText(kWeak)));
            Add(ProjectText(kSettings), settings);
            return true;
        }
        const mrt::Ref<ProjectDictionary> settings = mrt::Cast<ProjectDictionary>(settingsEntry);
        // The attribute list is shared with AddCopyAttributes, so only the weak mark is added or
        // removed and the other attributes stay.
        const mrt::Ref<mrt::Object> attributes = settings->Find(ProjectText(kAttributes));
        if (!attributes)
        {
            if (!weak)
                return false;
            settings->Add(ProjectText(kAttributes), mrt::New<ProjectList>(ProjectText(kWeak)));
            return true;
        }
        const mrt::Ref<ProjectList> list = mrt::Cast<ProjectList>(attributes);
        if (weak)
            list->Add(ProjectText(kWeak));
        else
            list->Remove(ProjectText(kWeak));
        return true;
    }

    // The flags form a single text separated by blanks. Returns false when the flag is already in
    // it, and true after storing or appending it.
    bool BuildFileObject::AddCompilerFlag(const mrt::Ref<mrt::String>& flag)
    {
        const mrt::Ref<ProjectDictionary> settings = EntryOrNew<ProjectDictionary>(kSettings);
        const mrt::Ref<mrt::Object> current = settings->Find(ProjectText(kCompilerFlags));
        if (!current)
        {
            settings->Add(ProjectText(kCompilerFlags), flag);
            return true;
        }
        const std::u16string_view text = mrt::Cast<mrt::String>(current)->View();
        const std::u16string_view wanted = mrt::ViewOf(flag);
        for (size_t start = 0;;)
        {
            const size_t space = text.find(u' ', start);
            // Compares whole words, so a wanted -fno is not found inside -fno-arc. A plain search
            // in the text would take it for present and drop the flag.
            if (text.substr(start, space == std::u16string_view::npos ? std::u16string_view::npos : space - start) == wanted)
                return false;
            if (space == std::u16string_view::npos)
                break;
            start = space + 1;
        }
        settings->Set(ProjectText(kCompilerFlags), mrt::String::New(std::u16string(text) + u" " + std::u16string(wanted)));
        return true;
    }

    // Adds to the list that also carries the weak mark, and makes the settings and the list when
    // they are missing. The result is true in every case.
    bool BuildFileObject::AddCopyAttributes()
    {
        const mrt::Ref<ProjectDictionary> settings = EntryOrNew<ProjectDictionary>(kSettings);
        mrt::Ref<ProjectList> attributes;
        if (const mrt::Ref<mrt::Object> v = settings->Find(ProjectText(kAttributes)))
            attributes = mrt::Cast<ProjectList>(v);
        else
        {
            attributes = mrt::New<ProjectList>();
            settings->Add(ProjectText(kAttributes), attributes);
        }
        for (const char16_t* attribute : kCopyAttributes)
            attributes->Add(ProjectText(attribute));
        return true;
    }

    // Makes an empty list when the phase has none, so the methods below can rely on a list being
    // there.
    mrt::Ref<ProjectList> BuildPhaseObject::Files() { return EntryOrNew<ProjectList>(kFiles); }

    // Only the identifier is stored. The phase does not keep the build file object alive, so its
    // owner has to keep it in the project.
    bool BuildPhaseObject::AddBuildFile(const mrt::Ref<BuildFileObject>& buildFile)
    {
        const mrt::Ref<ProjectList> files = Files();
        if (!buildFile)
            mrt::Throw<mrt::ArgumentNullException>("buildFile");
        files->Add(buildFile->GetObjectId());
        return true;
    }

    void BuildPhaseObject::RemoveBuildFile(const mrt::Ref<mrt::String>& buildId)
    {
        if (const mrt::Ref<ProjectList> files = Files(); files->Count() > 0)
            files->Remove(buildId);
    }

    // The count is tested first, so an empty phase answers false for whatever is asked. With files
    // present, a null identifier raises in IsObjectId.
    bool BuildPhaseObject::HasBuildFile(const mrt::Ref<mrt::String>& buildId)
    {
        const mrt::Ref<ProjectList> files = Files();
        return files->Count() > 0 && IsObjectId(buildId) && files->Contains(buildId);
    }

    // The action mask is the only value the caller chooses; the other entries are fixed. The
    // numbers are boxed as 32-bit integers, and dstPath is present although its text is empty.
    CopyFilesPhaseObject::CopyFilesPhaseObject(int32_t actionMask)
    {
        Init(nullptr, nullptr);
        Add(ProjectText(u"buildActionMask"), mrt::BoxValue(actionMask));
        Add(ProjectText(u"dstPath"), ProjectText(u""));
        Add(ProjectText(u"dstSubfolderSpec"), mrt::BoxValue(int32_t(10)));
        Add(ProjectText(kName), ProjectText(kEmbedPhaseName));
        Add(ProjectText(u"runOnlyForDeploymentPostprocessing"), mrt::BoxValue(int32_t(0)));
    }

    mrt::Ref<mrt::String> FileReferenceObject::TreeText(TreeKind tree)
    {
        const int32_t i = static_cast<int32_t>(tree);
        // The range is tested because a TreeKind can be cast from any integer, as the constructor
        // below does, and the value indexes a table of six texts.
        if (i < 0 || i > 5)
            mrt::Throw<mrt::ArgumentOutOfRangeException>("tree");
        return ProjectText(kTrees[i]);
    }

    FileReferenceObject::FileReferenceObject(const mrt::Ref<mrt::String>& path, TreeKind tree)
    {
        Init(nullptr, nullptr);
        if (!path)
            mrt::Throw<mrt::ArgumentNullException>("path");
        for (int32_t t = 0; t < 6; ++t)
            trees.push_back(TreeText(static_cast<TreeKind>(t)));
        const std::u16string_view p = path->View();
        Add(ProjectText(kPath), path);
        const size_t slash = p.find_last_of(u'/');
        // The name is the part behind the last slash: usr/lib/libz.tbd gives libz.tbd. Without a
        // slash it is the whole path, and a path that ends in a slash gives an empty name.
        Add(ProjectText(kName), mrt::String::New(slash == std::u16string_view::npos ? p : p.substr(slash + 1)));
        // A path that starts with a slash is already absolute, so the tree the caller passed is
        // overruled for it.
        const bool rooted = !p.empty() && p.front() == u'/';
        Add(ProjectText(kSourceTree), TreeText(rooted ? TreeKind::Absolute : tree));
        // Must follow the adding of the path, which it reads back from the entries.
        GuessFileType();
    }

    void FileReferenceObject::GuessFileType()
    {
        // Both type keys are cleared first, so that a file reference carries at most one of them.
        // In the constructor's call neither is present yet.
        Remove(ProjectText(kExplicitFileType));
        Remove(ProjectText(kLastKnownFileType));
        const std::u16string_view path = mrt::Cast<mrt::String>(Data()->Get(ProjectText(kPath)))->View();
        const size_t dot = path.find_last_of(u'.');
        // Keeps the dot, as the table does, and starts at the last one: libz.1.tbd gives .tbd.
        // Without a dot the extension is empty and matches no kind.
        const std::u16string_view extension = dot == std::u16string_view::npos ? std::u16string_view() : path.substr(dot);
        const FileKind* kind = FindFileKind(extension);
        if (kind == nullptr)
        {
            // Only a warning: the reference stays without a type key, and buildPhase keeps the
            // value it had before the call.
            VezozEngine::Debug::LogWarning(mrt::Str(std::string(kUnknownExtension) + mrt::String::New(extension)->ToUtf8() + kUnknownExtensionEnd));
            return;
        }
        Add(ProjectText(kLastKnownFileType), ProjectText(kind->type));
        buildPhase = kind->phase ? ProjectText(kind->phase) : nullptr;
    }

    // Replaces the guessed type by a stated one under the other key. buildPhase is not touched, so
    // the file still joins the phase its extension led to.
    void FileReferenceObject::SetFileType(const mrt::Ref<mrt::String>& type)
    {
        Remove(ProjectText(kExplicitFileType));
        Remove(ProjectText(kLastKnownFileType));
        Add(ProjectText(kExplicitFileType), type);
    }

    GroupObject::GroupObject(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::String>& tree)
    {
        InitGroup(name, path, tree);
    }

    // Shared by the constructors of plain and variant groups. The tree counts only together with a
    // path; without one the parameter is ignored and the group is placed relative to its parent
    // group.
    void GroupObject::InitGroup(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::String>& tree)
    {
        Init(nullptr, nullptr);
        Add(ProjectText(kChildren), mrt::New<ProjectList>());
        Add(ProjectText(kName), name);
        if (path)
        {
            Add(ProjectText(kPath), path);
            Add(ProjectText(kSourceTree), tree);
        }
        else
            Add(ProjectText(kSourceTree), ProjectText(kGroupTree));
    }

    mrt::Ref<mrt::String> GroupObject::SourceTree() { return mrt::Cast<mrt::String>(Data()->Get(ProjectText(kSourceTree))); }

    // Takes file references and groups only; another kind of object gives null and leaves the
    // children unchanged. Otherwise the result is the identifier that was stored.
    mrt::Ref<mrt::String> GroupObject::AddChild(const mrt::Ref<ProjectObject>& child)
    {
        if (!mrt::As<FileReferenceObject>(child) && !mrt::As<GroupObject>(child))
            return nullptr;
        mrt::Ref<mrt::String> childId = child->GetObjectId();
        Children()->Add(childId);
        return childId;
    }

    // A null or malformed identifier is ignored here, whereas HasChild raises on null once the
    // group has children.
    void GroupObject::RemoveChild(const mrt::Ref<mrt::String>& childId)
    {
        if (childId && IsObjectId(childId))
            Children()->Remove(childId);
    }

    bool GroupObject::HasChild(const mrt::Ref<mrt::String>& childId)
    {
        const mrt::Ref<ProjectList> children = Children();
        return children->Count() > 0 && IsObjectId(childId) && children->Contains(childId);
    }

    VariantGroupObject::VariantGroupObject(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::String>& tree)
    {
        InitGroup(name, path, tree);
    }

    mrt::Ref<mrt::String> ProjectRootObject::MainGroupId() { return mrt::Cast<mrt::String>(Data()->Get(ProjectText(kMainGroup))); }
    mrt::Ref<ProjectList> ProjectRootObject::KnownRegions() { return mrt::Cast<ProjectList>(Data()->Get(ProjectText(kKnownRegions))); }

    void ProjectRootObject::AddRegion(const mrt::Ref<mrt::String>& region)
    {
        // A root made fresh has no list yet: the first region makes it.
        const mrt::Ref<ProjectList> regions = EntryOrNew<ProjectList>(kKnownRegions);
        // The first region added through this object drops the list it was loaded with, and later
        // ones are appended. A loaded list of English and French becomes en and de after adding en
        // and then de. The flag belongs to the object and is not written to its data.
        if (!regionsCleared)
        {
            regions->Clear();
            regionsCleared = true;
        }
        regions->Add(region);
    }

    // Makes the classes known to the managed runtime under a namespace and a name. Both are
    // literal texts, so renaming a C++ class does not change the registered name.
    void RegisterProjectToolClasses(mrt::Assembly& a)
    {
        a.Register<ProjectDictionary>("Game.ProjectTool", "ProjectDictionary");
        a.Register<SortedProjectDictionary>("Game.ProjectTool", "SortedProjectDictionary");
        a.Register<ProjectList>("Game.ProjectTool", "ProjectList");
        a.Register<ProjectObject>("Game.ProjectTool", "ProjectObject");
        a.Register<BuildFileObject>("Game.ProjectTool", "BuildFileObject");
        a.Register<BuildPhaseObject>("Game.ProjectTool", "BuildPhaseObject");
        a.Register<CopyFilesPhaseObject>("Game.ProjectTool", "CopyFilesPhaseObject");
        a.Register<FrameworksPhaseObject>("Game.ProjectTool", "FrameworksPhaseObject");
        a.Register<ResourcesPhaseObject>("Game.ProjectTool", "ResourcesPhaseObject");
        a.Register<ShellScriptPhaseObject>("Game.ProjectTool", "ShellScriptPhaseObject");
        a.Register<SourcesPhaseObject>("Game.ProjectTool", "SourcesPhaseObject");
        a.Register<FileReferenceObject>("Game.ProjectTool", "FileReferenceObject");
        a.Register<GroupObject>("Game.ProjectTool", "GroupObject");
        a.Register<VariantGroupObject>("Game.ProjectTool", "VariantGroupObject");
        a.Register<ProjectRootObject>("Game.ProjectTool", "ProjectRootObject");
        a.Register<NativeTargetObject>("Game.ProjectTool", "NativeTargetObject");
        a.Register<ConfigurationListObject>("Game.ProjectTool", "ConfigurationListObject");
        a.Register<BuildConfigurationObject>("Game.ProjectTool", "BuildConfigurationObject");
    }

    // ---- build configurations ----

    namespace
    {
        // The quoting trigger (also the log lines' separator), the recursive
        // suffix with its quoted form, and the quote.
        constexpr std::u16string_view kQuoteTrigger = u" ";
        constexpr std::u16string_view kRecursiveSuffix = u"/**";
        constexpr std::u16string_view kQuotedRecursiveSuffix = u"\"/**";
        constexpr std::u16string_view kQuote = u"\"";

        mrt::Ref<mrt::String> Plain(const char* text) { return mrt::Str(text); }
    }

    // With a plain dictionary stored, the caller gets a sorted copy, and adding or removing
    // settings there does not reach the configuration. The lists inside are still the stored
    // objects. Settings stored in sorted form are returned directly, and null means there are
    // none.
    mrt::Ref<SortedProjectDictionary> BuildConfigurationObject::GetConfigurationSettings()
    {
        const mrt::Ref<mrt::Object> stored = Data()->Find(ProjectText(kBuildSettings));
        if (!stored)
            return nullptr;
        if (auto dictionary = mrt::As<ProjectDictionary>(stored))
        {
            mrt::Ref<SortedProjectDictionary> copy = mrt::New<SortedProjectDictionary>();
            copy->Append(*dictionary);
            return copy;
        }
        return mrt::Cast<SortedProjectDictionary>(stored);
    }

    // Gives the setting as a list that is stored in the configuration, so additions take effect at
    // once. An absent setting becomes an empty list, and a text is replaced by a list. What
    // happens to the old text is the caller's choice: Keep makes it the first item,
    // KeepUnlessEmpty does so only if it has characters, and otherwise it is dropped.
    mrt::Ref<ProjectList> BuildConfigurationObject::ListSetting(const mrt::Ref<mrt::String>& setting, OldText old)
    {
        const mrt::Ref<ProjectDictionary> settings = EntryOrNew<ProjectDictionary>(kBuildSettings);
        const mrt::Ref<mrt::Object> entry = settings->Find(setting);
        if (!entry)
        {
            mrt::Ref<ProjectList> list = mrt::New<ProjectList>();
            settings->Add(setting, list);
            return list;
        }
        if (auto text = mrt::As<mrt::String>(entry))
        {
            mrt::Ref<ProjectList> list = mrt::New<ProjectList>();
            if (old == OldText::Keep || (old == OldText::KeepUnlessEmpty && text->Length() > 0))
                list->Add(text);
            settings->Set(setting, list);
            return list;
        }
        // What is left must be a list already; another type fails in the cast.
        return mrt::Cast<ProjectList>(entry);
    }

    bool BuildConfigurationObject::AppendSearchPaths(const mrt::Ref<ProjectList>& paths, const mrt::Ref<mrt::String>& setting, bool quoted)
    {
        bool added = false;
        for (const mrt::Ref<mrt::Object>& item : paths->Items())
        {
            const std::u16string_view path = mrt::Cast<mrt::String>(item)->View();
            // Fetched inside the loop, so an empty set of paths neither creates the setting nor
            // turns its text into a list. After the first path the same list comes back each time.
            const mrt::Ref<ProjectList> list = ListSetting(setting, OldText::Keep);
            quoted = quoted || path.find(kQuoteTrigger) != std::u16string_view::npos;
            std::u16string text(path);
            if (quoted)
            {
                if (text.size() >= kRecursiveSuffix.size() && std::u16string_view(text).substr(text.size() - kRecursiveSuffix.size()) == kRecursiveSuffix)
                {
                    // The replacement contains the suffix itself, so the search goes on behind it;
                    // starting again at the same place would find it once more and never end.
                    for (size_t at = text.find(kRecursiveSuffix); at != std::u16string::npos; at = text.find(kRecursiveSuffix, at + kQuotedRecursiveSuffix.size()))
                        text.replace(at, kRecursiveSuffix.size(), kQuotedRecursiveSuffix);
                    text = std::u16string(kQuote) + text;
                }
                else
                    text = std::u16string(kQuote) + text + std::u16string(kQuote);
            }
            const mrt::Ref<mrt::String> value = mrt::String::New(text);
            // Compared in the final form, quotes included, so a path with a blank that was added
            // by an earlier call is recognized.
            if (!list->Contains(value))
            {
                list->Add(value);
                added = true;
            }
        }
        return added;
    }

    bool BuildConfigurationObject::AppendSearchPaths(const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::String>& setting)
    {
        return AppendSearchPaths(mrt::New<ProjectList>(path), setting, false);
    }

    bool BuildConfigurationObject::AppendHeaderSearchPaths(const mrt::Ref<ProjectList>& paths)
    {
        return AppendSearchPaths(paths, ProjectText(kHeaderSearchPaths), false);
    }

    bool BuildConfigurationObject::AppendLibrarySearchPaths(const mrt::Ref<ProjectList>& paths)
    {
        VezozEngine::Debug::Log(mrt::Str("Project build configuration: library search paths " + TextUtf8(paths)));
        return AppendSearchPaths(paths, ProjectText(kLibrarySearchPaths), false);
    }

    bool BuildConfigurationObject::AppendFrameworkSearchPaths(const mrt::Ref<ProjectList>& paths)
    {
        return AppendSearchPaths(paths, ProjectText(kFrameworkSearchPaths), false);
    }

    // The choice about the old text matters for the first flag only; by the second one the setting
    // is already a list. Returns true when at least one flag was new.
    bool BuildConfigurationObject::AppendFlags(const mrt::Ref<ProjectList>& flags, const char16_t* setting, OldText old)
    {
        bool added = false;
        for (const mrt::Ref<mrt::Object>& item : flags->Items())
        {
            const mrt::Ref<mrt::String> flag = mrt::Cast<mrt::String>(item);
            const mrt::Ref<ProjectList> list = ListSetting(ProjectText(setting), old);
            if (!list->Contains(flag))
            {
                list->Add(flag);
                added = true;
            }
        }
        return added;
    }

    bool BuildConfigurationObject::AppendCompilerFlags(const mrt::Ref<ProjectList>& flags) { return AppendFlags(flags, kCompilerFlags, OldText::Keep); }

    // An empty linker setting is dropped here, so it does not become an empty item in front of the
    // flags. The compiler flags above keep their old text even when it is empty.
    bool BuildConfigurationObject::AppendLinkerFlags(const mrt::Ref<ProjectList>& flags)
    {
        return AppendFlags(flags, kLinkerFlags, OldText::KeepUnlessEmpty);
    }

    // A setting that held a plain text loses it: NO with YES added ends as a list with YES alone.
    // A setting that is already a list is extended, so a with b added gives a and b. The result is
    // false only when the list already had the value.
    bool BuildConfigurationObject::AddBuildSettingValue(const mrt::Ref<mrt::String>& setting, const mrt::Ref<mrt::String>& value)
    {
        VezozEngine::Debug::Log(mrt::Str("Project build configuration: setting " + TextUtf8(setting) + " " + TextUtf8(value)));
        // Must be asked before EntryOrNew, which creates the missing entry and would make the
        // answer always yes. The test for a new setting stands before ListSetting for the same
        // reason.
        if (!Data()->ContainsKey(ProjectText(kBuildSettings)))
            VezozEngine::Debug::Log(Plain("Project build configuration: the configuration had no build settings."));
        const mrt::Ref<ProjectDictionary> settings = EntryOrNew<ProjectDictionary>(kBuildSettings);
        if (!settings->ContainsKey(setting))
            VezozEngine::Debug::Log(mrt::Str("Project build configuration: a new setting " + TextUtf8(setting)));
        const mrt::Ref<ProjectList> list = ListSetting(setting, OldText::Drop);
        if (list->Contains(value))
            return false;
        VezozEngine::Debug::Log(mrt::Str("Project build configuration: added to " + TextUtf8(setting) + " = " + TextUtf8(value)));
        list->Add(value);
        return true;
    }
}
