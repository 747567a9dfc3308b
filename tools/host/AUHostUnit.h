#pragma once
// One opened instance of a component, driven only through the Audio Unit
// calls a host makes: properties, parameters, initialise, render.
//
// [main thread] every call; the render callback runs inside Render.
#include <AudioUnit/AudioUnit.h>
#include <CoreServices/Components.h>

#include <string>
#include <vector>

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
    // The class-info state into an ".aupreset" file, or from one; a file
    // the component refuses leaves it as it was and gives its status.
    bool SaveState(const std::string& path, std::string* error);
    bool LoadState(const std::string& path, std::string* error);

    // Renders in (1 or 2 channels of equal length at rate Hz) in blocks of
    // block frames and returns the output with the component's latency
    // removed, as long as the input. progress: a bar on standard error.
    bool Render(const Channels& in, double rate, int block, bool progress, Channels* out,
                std::string* error);

private:
    static OSStatus SupplyInput(void* refCon, AudioUnitRenderActionFlags* flags,
                                const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                                AudioBufferList* data);
    bool SetFormats(double rate, int channels, int block, std::string* error);

    AudioUnit mUnit = nullptr;
    const Channels* mInput = nullptr; // the input Render feeds
    std::vector<float> mSilence;      // input buffers the unit leaves to us
};
