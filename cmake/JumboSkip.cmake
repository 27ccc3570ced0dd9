# Library files that compile on their own in a jumbo build (VZ_JUMBO):
# each defines a file-local name (an anonymous-namespace helper, constant,
# registration node or singleton) that another file of the same layer
# defines too, or uses a name that such a definition would hide, so it
# cannot share a batch.
set(VZ_JUMBO_SKIP
  Classes/ShellEngineCalls.cpp                             # file-local s_MainGLContext, as in another file
  Classes/Vezoz/DisplayManager.cpp                         # file-local s_Instance, as in another file
  Classes/VezozAppController.cpp                           # file-local ContractFailed, as in another file
  Modules/AssetBundle/AssetBundleManager.cpp               # another file's file-local names hide the ones it uses
  Modules/Audio/AudioModule.cpp                     # file-local s_Descriptor, as in another file
  Modules/IMGUI/GUIManager.cpp                             # file-local s_Requirements, as in another file
  Modules/ImageConversion/ImageConversionModule.cpp        # file-local IsDXTFormat, as in another file
  Modules/ImageConversion/ImageDecoder.cpp                 # a class of its header holds one of its file-local types
  Modules/JSONSerialize/JsonManagedFields.cpp              # file-local s_Requirements, as in another file
  Modules/Physics2D/Physics2DModule.cpp                    # file-local s_Descriptor, as in another file
  Modules/ScreenCapture/ScreenCapture.cpp                  # file-local s_Descriptor, as in another file
  Modules/TextRendering/Font.cpp                           # file-local kMaxFontSize, as in another file
  Modules/TextRendering/TextGenerator.cpp                  # file-local kLargestFloat, as in another file
  Modules/TextRendering/TextLayout.cpp                     # file-local kLargestFloat, as in another file
  Modules/VezozAnalytics/CrashReportRecord.cpp             # file-local s_Descriptor, as in another file
  Platform/AppShell/GLContext.cpp                          # file-local s_Mutex, as in another file
  Platform/AppShell/HostLoop.cpp                           # file-local s_Current, as in another file
  Platform/AppShell/PngImage.cpp                           # file-local Reader, as in another file
  Platform/AppShell/UrlOpening.cpp                         # file-local s_Mutex, as in another file
  Platform/AppShell/UserDefaults.cpp                       # file-local Reader, as in another file
  PlatformDependent/iPhonePlayer/Notifications.cpp         # file-local s_Mutex, as in another file
  PlatformDependent/iPhonePlayer/PlatformEvents.cpp        # file-local SendPause, as in another file
  PlatformDependent/iPhonePlayer/RenderSurfaceBridge.cpp   # calls GL directly; the device header before it turns the prototypes off
  Runtime/2D/SpriteAtlas/SpriteAtlasManager.cpp            # file-local s_Manager, as in another file
  Runtime/Allocator/DebugAllocator.cpp                     # file-local RoundUp, as in another file
  Runtime/Allocator/NewDelete.cpp                          # the replaced global new and delete: in a batch the compiler may inline one of them into its neighbours while a sanitizer's runtime keeps the other
  Runtime/Animation/humanoid/HumanPoseOps.cpp              # file-local Lerp and Identity, and the fast-maths names in use
  Runtime/Animation/humanoid/SkeletonPoseOps.cpp           # file-local AlignUp and Parent, and the fast-maths names in use
  Runtime/BaseClasses/BaseObject.cpp                       # file-local s_RegistryMutex, as in another file
  Runtime/Camera/CameraConversions.cpp                     # its file-local ProjectWorldToScreen overloads another file's
  Runtime/Camera/GraphicsSettings.cpp                      # file-local s_Hooks, as in another file
  Runtime/Camera/ImageFilters.cpp                          # file-local IsFloatFormat, as in another file
  Runtime/Camera/ReflectionProbes/ReflectionProbes.cpp     # file-local s_Manager, as in another file
  Runtime/Camera/RenderLoops/ForwardShadows.cpp            # another file's file-local names hide the ones it uses
  Runtime/Camera/RenderLoops/PerObjectLighting.cpp         # file-local SignClass, as in another file
  Runtime/Camera/RendererLightLists.cpp                    # file-local kNoLightmap, as in another file
  Runtime/Export/Graphics/MeshBindings.cpp                 # file-local Self, as in another file
  Runtime/Export/Graphics/RenderTextureBindings.cpp        # file-local Self, as in another file
  Runtime/Export/Graphics/RendererBindings.cpp             # file-local Self, as in another file
  Runtime/Export/Graphics/SpriteBindings.cpp               # file-local Self, as in another file
  Runtime/Export/Input/TouchScreenKeyboardBindings.cpp     # file-local Self, as in another file
  Runtime/Export/Math/AnimationCurveBindings.cpp           # file-local Self, as in another file
  Runtime/Export/Transform/TransformBindings.cpp           # file-local Self, as in another file
  Runtime/File/FileSystemHandler.cpp                       # its file-local EqualsIgnoringAsciiCase overloads another file's
  Runtime/GfxDevice/ScaledSurfaceRegistry.cpp              # file-local CleanupRegistry, as in another file
  Runtime/GfxDevice/VertexDeclarationCache.cpp             # a class of its header holds one of its file-local types
  Runtime/GfxDevice/metal/GraphicsCapsMetal.cpp            # file-local kRenderTextureFormatCount, as in another file
  Runtime/GfxDevice/metal/MetalClasses.cpp                 # file-local RegisterNodes, as in another file
  Runtime/GfxDevice/metal/MetalCommandState.cpp            # file-local kStoreDeferred, as in another file
  Runtime/GfxDevice/metal/MetalDrawState.cpp               # a class of its header holds one of its file-local types
  Runtime/GfxDevice/metal/MetalTextures.cpp                # its file-local LabelResolved overloads another file's
  Runtime/GfxDevice/opengles/GlesEntryPointLoading.cpp     # file-local Ext, as in another file
  Runtime/GfxDevice/opengles/GpuProgramGLSLReflection.cpp  # file-local kNameBuffer, as in another file
  Runtime/GfxDevice/opengles/GpuProgramGLSLUniforms.cpp    # file-local kTypeFloat, as in another file
  Runtime/Graphics/AsyncUploadManager.cpp                  # file-local s_Manager, as in another file
  Runtime/Graphics/CustomRenderTextureManager.cpp          # file-local s_Manager, as in another file
  Runtime/Graphics/ImagePixelAccess.cpp                    # file-local Load16, as in another file
  Runtime/Graphics/Mesh/SkinnedMeshRenderer.cpp            # file-local ResolveMesh, as in another file
  Runtime/Graphics/Mesh/VertexData.cpp                     # file-local kIsTypeTreeReader, as in another file
  Runtime/Graphics/RenderBufferManager.cpp                 # file-local s_Manager, as in another file
  Runtime/Graphics/RenderTexture.cpp                       # file-local IsPow2, as in another file
  Runtime/Graphics/TextureAsyncUpload.cpp                  # file-local IsPow2, as in another file
  Runtime/Graphics/TextureUploadJobs.cpp                   # file-local LevelSize, as in another file
  Runtime/Misc/BuiltinResourceManager.cpp                  # file-local s_Node, as in another file
  Runtime/Misc/ComponentRequirements.cpp                   # file-local s_Node, as in another file
  Runtime/Misc/MemorylessDepth.cpp                         # file-local s_Node, as in another file
  Runtime/Mono/ScriptingResources.cpp                      # file-local IsOfClass, as in another file
  Runtime/Mono/Serialization/SerializableManagedRef.cpp    # file-local ResolveScript, as in another file
  Runtime/Scripting/ScriptingRuntime.cpp                   # file-local s_Hooks, as in another file
  Runtime/Shaders/MaterialShaderBinding.cpp                # file-local ErrorShader, as in another file
  Runtime/Shaders/ShaderKeywords.cpp                       # file-local s_Lock, as in another file
  Runtime/Shaders/ShaderTags.cpp                           # file-local s_Lock, as in another file
  Runtime/Transform/TransformChangeDispatch.cpp            # file-local RegisterNode, as in another file
  Runtime/Transform/TransformHierarchyChangeDispatch.cpp   # file-local s_Dispatch, as in another file
  Runtime/UI/CanvasBatching.cpp                            # file-local BoundsAreEmpty, as in another file
  Runtime/UI/CanvasRenderer.cpp                            # file-local s_TransformChangeSystem, as in another file
  game/events/EngineShareEvents.cpp                        # file-local kOfferHeader, as in another file
  game/events/OfficeEvents.cpp                             # file-local kStayOption, as in another file
  game/events/RatingEvents.cpp                             # file-local kThanks, as in another file
  game/events/ResearchNewsEvents.cpp                       # file-local kKept, as in another file
  game/foundation/core/GameConfig.cpp                      # its file-local RemoveAll overloads another file's
  game/model/staff/CharacterWork.cpp                       # file-local Is, as in another file
  game/rules/AvailabilityLists.cpp                         # file-local Is, as in another file
  game/rules/CompanyAnnouncements.cpp                      # file-local Text, as in another file
  game/rules/DevelopmentRates.cpp                          # file-local Is, as in another file
  game/rules/MarketTrend.cpp                               # file-local Is, as in another file
  game/rules/PlatformCatalog.cpp                           # file-local Is, as in another file
  game/rules/ProjectContractProvider.cpp                   # file-local Texts, as in another file
  game/rules/ReleaseRules.cpp                              # file-local Is, as in another file
  game/rules/ReviewCalculator.cpp                          # file-local Same, as in another file
  game/rules/SalesPlatforms.cpp                            # file-local Loc, as in another file
  game/rules/SalesRelease.cpp                              # file-local Loc, as in another file
  game/rules/SalesSimulator.cpp                            # file-local Loc, as in another file
  game/rules/TutorialController.cpp                        # file-local Texts, as in another file
  managed/common-framework/Core/ObjectSpawner.cpp          # file-local kSmallestFloat, as in another file
  managed/common-framework/Flow/CommonUIElement.cpp        # its file-local IsNull overloads another file's
  managed/common-framework/Localization/Localization.cpp   # another file's file-local names hide the ones it uses
  managed/common-framework/Text/CountryCodes.cpp           # file-local Tables, as in another file
  managed/engine/Graphics/GeometryUtility.cpp              # includes an internal-call list that another file includes too
  managed/engine/Graphics/Mesh.cpp                         # includes an internal-call list that another file includes too
  managed/engine/Graphics/Renderer.cpp                     # includes an internal-call list that another file includes too
  managed/engine/IMGUI/GUILayout.cpp                       # file-local CurrentType, as in another file
  managed/engine/VezozWebRequest/WebRequestHandlers.cpp    # includes an internal-call list that another file includes too
  managed/engine/IMGUI/SliderHandler.cpp                   # file-local kFirstRepeatTicks, as in another file
  managed/text-mesh/components/CanvasTextMaterials.cpp     # file-local IsLive, as in another file
  managed/text-mesh/components/CanvasTextMeshes.cpp        # file-local IsLive, as in another file
  managed/text-mesh/components/CanvasTextPreparation.cpp   # file-local IsLive, as in another file
  managed/text-mesh/components/MeshTextGeometry.cpp        # file-local Alive, as in another file
  managed/text-mesh/components/MeshTextPreparation.cpp     # file-local Alive, as in another file
  managed/text-mesh/components/TextMeasure.cpp             # file-local kUnsetLineHeight, as in another file
  managed/text-mesh/controls/SmallInputComponents.cpp      # file-local V, as in another file
  managed/ui/Controls/Slider.cpp                           # file-local kDrivenAnchors, as in another file
  managed/ui/Core/Culling/ClipperRegistry.cpp              # file-local Singleton, as in another file
  managed/ui/Core/GraphicRegistry.cpp                      # file-local Singleton, as in another file
  tools/HeadlessDriver/SessionSteps.cpp                    # file-local Active, Pressable, kSettleFrames, kStartButton, as in another file
  tools/HeadlessDriver/TapDriver.cpp                       # another file's UiStateNames() hides the state names it uses
  tools/HeadlessDriver/TapCreation.cpp                     # the same, and takes the shared names in with using
  tools/HeadlessDriver/TapOffice.cpp                       # the same, and takes the shared names in with using
  tools/HeadlessDriver/TapPanels.cpp                       # the same, and takes the shared names in with using
  tools/HeadlessDriver/TapRows.cpp                         # the same, and takes the shared names in with using
  tools/PlayerDataBuilder/BuiltinSprites.cpp               # another file's file-local names hide the ones it uses
  tools/PlayerDataBuilder/BuiltinShaders.cpp               # takes the shader description namespace in with using, which would reach the files after it
  game/flow/DirectorSavingOffice.cpp                       # file-local HasHeader, as in another file
  game/model/messages/StoryMessages.cpp                    # file-local Noted, as in another file
  game/model/staff/CharacterView.cpp                       # file-local Is, as in another file
  game/ui/GameAnalysis.cpp                                 # file-local Loc and kLineBreak, as in another file
  game/ui/JobCandidates.cpp                                # file-local Texts, as in another file
)
