#pragma once
// A temporary resources folder for the plug-in's tests: the marker file, the
// four model files (each written, left out or corrupted on request) and a
// graphics context that serves the folder.
#include "framework/IGraphicsFolder.h"
#include "tests/support/ModelFileWriter.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace testmodels {

class TestResources {
public:
    TestResources() : mTemp("stemvolta-test") { WriteBytes("dummy.txt", {'x'}); }
    TestResources(const TestResources&) = delete;
    TestResources& operator=(const TestResources&) = delete;

    static std::string ModelName(int stem) {
        return "dnn-model-source" + std::to_string(stem) + ".model";
    }
    bool SetModel(int stem, const ModelFileWriter& model) {
        return WriteBytes(ModelName(stem), model.Bytes());
    }
    // A file the engine cannot parse (a layer count, then nothing).
    bool SetCorruptModel(int stem) { return WriteBytes(ModelName(stem), {3, 0, 0, 0, 1}); }
    // The first half of model's file, as a copy cut short leaves it.
    bool SetTruncatedModel(int stem, const ModelFileWriter& model) {
        std::vector<uint8_t> bytes = model.Bytes();
        bytes.resize(bytes.size() / 2);
        return WriteBytes(ModelName(stem), bytes);
    }

    const std::string& Folder() const { return mTemp.Path(); }
    bool Ok() const { return mTemp.Ok(); }
    // A graphics context serving this folder; the caller owns it.
    IGraphicsFolder* NewGraphics() const { return new IGraphicsFolder(Folder().c_str()); }

private:
    bool WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        return Ok() && WriteFileBytes(mTemp.Path(name), bytes);
    }

    testsupport::TempFolder mTemp;
};

} // namespace testmodels
