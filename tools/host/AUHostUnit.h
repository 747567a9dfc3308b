#pragma once
// One opened instance of a component, driven only through the Audio Unit
// calls a host makes: properties, parameters, initialise, render.
//
// [main thread] every call; the render callback runs inside Render.
#include <AudioUnit/AudioUnit.h>
#include <CoreServices/Components.h>

#include <string>
#include <vector>

class SoundFileReader;
class SoundFileWriter;

class AUHostUnit {
public:
    struct Parameter {
        AudioUnitParameterID id = 0;
        std::string name;
        std::string unit; // the unit's text, "" for generic values
        float minValue = 0, maxValue = 0, defaultValue = 0;
    };
    using Channels = std::vector<std::vector<float>>;

    AUHostUnit() = default;
    // Closes the instance.
    ~AUHostUnit();
    AUHostUnit(const AUHostUnit&) = delete;
    AUHostUnit& operator=(const AUHostUnit&) = delete;

    // False, with *error set, when the component does not open.
    bool Open(Component component, std::string* error);
    AudioUnit Get() const { return mUnit; }

    // Every parameter the ParameterList property names, with its info.
    bool ReadParameters(std::vector<Parameter>* out, std::string* error);
    // The component's text for the parameter's current value and unit; ""
    // when it gives none.
    std::string DisplayValue(const Parameter& parameter);
    // name: a parameter's name or its id; value: a number in the
    // parameter's own units. False, with *error set, for an unknown name, a
    // value that is no number, or one the component refuses; *note tells
    // when the component clamped the value.
    bool SetParameter(const std::string& name, const std::string& value, std::string* error,
                      std::string* note);
    // The class-info state into an ".aupreset" file (whole or not at all: an
    // existing file is replaced only by a complete one), or from one; a file
    // the component refuses leaves it as it was and gives its status.
    bool SaveState(const std::string& path, std::string* error);
    bool LoadState(const std::string& path, std::string* error);

    // Renders the sound of in (1 or 2 channels) in blocks of block frames
    // (1 .. SoundFileReader::kMaxBlock) into out, opened with in's channels
    // and rate, with the component's latency removed: out gets as many
    // frames as in holds. Reads, renders and writes block by block: memory
    // does not grow with the length. progress: a bar on standard error.
    // False, with *error set, when a file or the component fails, and when
    // a signal arrived (ToolSignals::Received, checked between blocks).
    bool Render(SoundFileReader& in, SoundFileWriter& out, int block, bool progress,
                std::string* error);

private:
    static OSStatus SupplyInput(void* refCon, AudioUnitRenderActionFlags* flags,
                                const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                                AudioBufferList* data);
    bool SetFormats(double rate, int channels, int block, std::string* error);

    // The input block Render feeds: frames [start, start + frames) of each
    // channel; the unit is given zeros elsewhere (past the end of the file).
    struct Input {
        Channels channels;
        long long start = 0;
        long long frames = 0;
    };

    AudioUnit mUnit = nullptr;
    const Input* mInput = nullptr; // while Render runs
    std::vector<float> mSilence;   // input buffers the unit leaves to us
};
