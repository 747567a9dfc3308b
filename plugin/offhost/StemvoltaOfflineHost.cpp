/*
 * Runs the plug-in without a host. The two constructors choose where the editor's graphics context
 * comes from. The timing calls report a fixed 4/4 metre and the public transportRunning flag.
 * Start, then SetParam, repeat the set-up and parameter changes a host would make.
 */
#include "plugin/offhost/StemvoltaOfflineHost.h"

#include "framework/IGraphicsFolder.h"
#include "framework/IParam.h"
#include "framework/ITimeInfo.h"

StemvoltaOfflineHost::StemvoltaOfflineHost(IGraphics* graphics)
    : Stemvolta(IEffectInstanceInfo(), Adopt(graphics)) {}

StemvoltaOfflineHost::StemvoltaOfflineHost(const std::string& resourcesFolder)
    : Stemvolta(IEffectInstanceInfo(),
                [resourcesFolder](IEffectBase* plug, int width, int height, int fps) {
                    // The folder string is captured by value, so the factory can still run after
                    // the constructor's argument is gone.
                    return new IGraphicsFolder(resourcesFolder.c_str(), plug, width, height, fps);
                }) {}

void StemvoltaOfflineHost::GetTimeSig(int* numerator, int* denominator) {
    *numerator = 4;
    *denominator = 4;
}

void StemvoltaOfflineHost::GetTime(ITimeInfo* info) {
    info->mTransportIsRunning = transportRunning;
}

void StemvoltaOfflineHost::Start(double rate, int blockSize, int channels) {
    SetSampleRate(rate);
    SetBlockSize(blockSize);
    SetInputChannelConnections(0, 2, false);
    SetOutputChannelConnections(0, 2, false);
    SetInputChannelConnections(0, channels, true);
    SetOutputChannelConnections(0, channels, true);
    Reset();
    OnParamReset();
}

void StemvoltaOfflineHost::SetParam(int index, double value) {
    GetParam(index)->Set(value);
    OnParamChange(index);
}
