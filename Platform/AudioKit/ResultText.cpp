/*
 * Turns a result code into a fixed English sentence by using the code as an index into a constant
 * table. The position of a text is its only link to its code, so the order of the table matters as
 * much as its wording. A compile-time check guards the table's length, and the lookup guards its
 * range, so a code outside the table gets a general text instead of a read past the end. Nothing
 * here is written at run time, so lookups need no lock and no set-up.
 */
#include "Platform/AudioKit/AudioKit.h"

namespace audiokit
{
    namespace
    {
        // One text per result code, in code order.
        const char* const kTexts[] = {
            "No errors.",                                                                     // 0
            "A call was made that needs a recent version of the kit.",                        // 1
            "The buffer is too small for the data asked for.",                               // 2
            "Connection failed while a sound was streamed from the network.",                 // 3
            "The output was started with a different configuration than asked for.",         // 4
            "The CD device could not be opened.",                                            // 5
            "The CD device could not be initialised.",                                       // 6
            "The CD device is busy.",                                                        // 7
            "The CD device has no media.",                                                   // 8
            "The CD device could not read.",                                                 // 9
            "Error trying to allocate a channel.",                                           // 10
            "The channel was stolen or has ended.",                                          // 11
            "A component the kit needs could not be found.",                                 // 12
            "The device could not be opened; another program may hold it.",                  // 13
            "The DSP connection would make a loop.",                                         // 14
            "The DSP unit has not been connected.",                                          // 15
            "The DSP unit was given a format it does not take.",                             // 16
            "The DSP unit could not be found.",                                              // 17
            "The DSP unit is already running.",                                              // 18
            "Error loading file.",                                                           // 19
            "The file could not be positioned.",                                             // 20
            "The file is being read by another request.",                                    // 21
            "The end of the file was reached while data was still needed.",                  // 22
            "The file could not be found.",                                                  // 23
            "The file could not be written.",                                                // 24
            "Unsupported file or audio format.",                                             // 25
            "The version of the sound bank is not supported.",                               // 26
            "The driver's operating mode was refused.",                                      // 27
            "The speaker mode is not supported by the driver.",                              // 28
            "The network could not be reached through the proxy.",                           // 29
            "The proxy asked for a login.",                                                  // 30
            "The resource could not be found at the given address.",                         // 31
            "The network request timed out.",                                                // 32
            "An internal error of the kit.",                                                 // 33
            "The kit was not initialised for this call.",                                    // 34
            "The kit was already initialised.",                                              // 35
            "An invalid object handle was used.",                                            // 36
            "An invalid parameter was passed to this function.",                             // 37
            "The call is not allowed at this point.",                                        // 38
            "The 3D values given were not valid numbers.",                                   // 39
            "The speaker mode does not allow this speaker.",                                 // 40
            "The sync point does not belong to this sound.",                                 // 41
            "The call is not allowed while the object is playing.",                          // 42
            "Not enough memory or resources.",                                               // 43
            "The memory given to the kit cannot be used by this call.",                      // 44
            "Not enough sound memory for the call.",                                         // 45
            "The call needs the 3D flag on the sound or channel.",                           // 46
            "The call needs hardware support, which the sound does not have.",               // 47
            "The call needs a software sound, which this one is not.",                       // 48
            "The network socket could not be created.",                                      // 49
            "The network socket could not be connected.",                                    // 50
            "The network socket could not send or receive.",                                 // 51
            "No network interface is available.",                                            // 52
            "The network address could not be resolved.",                                    // 53
            "Operation could not be performed because specified sound/DSP connection is not ready.", // 54
            "The output could not be given the memory it needs.",                            // 55
            "The output could not create its buffer.",                                       // 56
            "The output did not set its driver count.",                                      // 57
            "The output gave a sample format the kit does not use.",                         // 58
            "The output has no capabilities.",                                               // 59
            "Error initializing output device.",                                             // 60
            "The output does not have the feature asked for.",                               // 61
            "The output could not start.",                                                   // 62
            "The panning values could not be applied.",                                      // 63
            "The plugin failed.",                                                            // 64
            "The plugin asked for an instance the kit could not make.",                      // 65
            "The plugin could not be found.",                                                // 66
            "The plugin's resource is missing.",                                             // 67
            "The recording driver failed.",                                                  // 68
            "The reverb instance is not valid.",                                             // 69
            "The sub-sound is already in use elsewhere.",                                    // 70
            "The sub-sound's mode differs from its parent's.",                               // 71
            "A sub-sound cannot be used for this call.",                                     // 72
            "The sound bank's sub-sound has no data.",                                       // 73
            "The tag could not be found.",                                                   // 74
            "Too many channels were asked for.",                                             // 75
            "The object is not yet released by its user.",                                   // 76
            "The call needs a newer version of the kit.",                                    // 77
            "The file has data that cannot be decoded.",                                     // 78
            "The kit's version does not match its data.",                                    // 79
            "The operation is not supported.",                                               // 80
            "The network stream is not yet ready.",                                          // 81
            "The event could not be found.",                                                 // 82
            "The event's category could not be found.",                                      // 83
            "The event has failed.",                                                         // 84
            "The event's information is missing.",                                           // 85
            "The event ran out of its instances.",                                           // 86
            "The event group is not loaded.",                                                // 87
            "The event name is already in use.",                                             // 88
            "The event project could not be loaded.",                                        // 89
            "The event is not yet loaded.",                                                  // 90
            "The music sequence cannot be played.",                                          // 91
            "The music entry could not be found.",                                           // 92
            "The music data is damaged.",                                                    // 93
            "The music was not initialised.",                                                // 94
            "The music segment could not be found.",                                         // 95
        };
        // Checks the number of texts, not their order. It catches a forgotten comma, since two
        // neighbouring literals would then join into one and leave 95 entries. It does not catch
        // two texts that have changed places, and the numbers in the trailing comments are not
        // checked either. A text put in the middle moves all that follow: one inserted before 37
        // would make code 37 give the new text and 38 the one about an invalid parameter. A new
        // code 96 therefore takes its text at the end, with the count here raised to 97.
        static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == 96, "one text for each code 0..95");
    }

    // The answer is never null and points to a string literal, which lives as long as the program.
    // Callers may keep the pointer, must not free it, and can ask from several threads at once,
    // whether or not a system has been initialised. Success has a text as well, so a caller can
    // print any result without testing it first.
    const char* ResultText(Result result)
    {
        // Valid codes run from 0 to 95: 95 still reaches the table, while 96 and -1 get the
        // general text. The upper bound is computed from the array, so it follows when texts are
        // added. The cast to int keeps the comparison signed, like the test for negative codes
        // before it. "Unknown error." does not occur in the table, so seeing it means that the
        // number itself was out of range and not that some listed error took place.
        if (result < 0 || result >= int(sizeof(kTexts) / sizeof(kTexts[0])))
            return "Unknown error.";
        // The code is used as it stands, with no offset: 0 gives "No errors.", 19 gives "Error
        // loading file." and 95 gives the last entry. The test above has to come first, as the
        // array access itself checks nothing.
        return kTexts[result];
    }
}
