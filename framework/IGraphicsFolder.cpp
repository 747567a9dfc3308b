#include "framework/IGraphicsFolder.h"

#include "framework/IPopupMenu.h"
#include "framework/Trace.h"

#include "raster/RAS_IBitmap.h"
#include "raster/RAS_LoadPNG.h"

#include <cstring>
#include <new>
#include <png.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>

IGraphicsFolder::IGraphicsFolder(const char* folder, IEffectBase* plug, int width, int height,
                                 int fps)
    : IGraphics(plug, width, height, fps) {
    FW_TRACE();
    mFolder.Set(folder ? folder : "");
    int length = mFolder.GetLength();
    while (length > 1 && mFolder.Get()[length - 1] == '/') --length;
    mFolder.Set(mFolder.Get(), length);
}

void IGraphicsFolder::ResourcePath(KIT_String& out, const char* fileName) {
    FW_TRACE();
    if (!fileName || !*fileName || mFolder.GetLength() == 0) return;

    // The strings below may throw std::bad_alloc, which must not leave the
    // library: out of memory is a resource not found.
    try {
        // The name splits at its last "." into base and type; of the base only the
        // last path component counts, as in a bundle lookup.
        const std::string name(fileName);
        const size_t dot = name.rfind('.');
        std::string base = dot == std::string::npos ? name : name.substr(0, dot);
        const std::string type = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        const size_t slash = base.rfind('/');
        if (slash != std::string::npos) base = base.substr(slash + 1);
        if (base.empty()) return;

        std::string path(mFolder.Get());
        if (path != "/") path += '/';
        path += base;
        if (!type.empty()) path += '.' + type;

        struct stat info;
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
        out.Set(path.c_str());
    } catch (const std::bad_alloc&) {
    }
}

bool IGraphicsFolder::DrawScreen(const IRECT* rect, bool overlay) {
    FW_TRACE();
    ++mScreenUpdates;
    bool ok = mSink ? mSink(mSinkUser, GetDrawBitmap(), rect, overlay) : true;
    if (!overlay && mScreenFile.GetLength() > 0)
        ok = WritePNG(GetDrawBitmap(), mScreenFile.Get()) && ok;
    return ok;
}

RAS_IBitmap* IGraphicsFolder::LoadPNG(const char* path) {
    FW_TRACE();
    return RAS_LoadPNG(path, nullptr);
}

bool IGraphicsFolder::WritePNG(RAS_IBitmap* bitmap, const char* path) {
    FW_TRACE();
    if (!bitmap || !bitmap->getBits() || !path || bitmap->isFlipped()) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap->getWidth());
    image.height = static_cast<png_uint_32>(bitmap->getHeight());
    // The pixels' bytes in memory are blue, green, red, alpha.
    image.format = PNG_FORMAT_BGRA;
    const png_int_32 stride = bitmap->getRowSpan() * 4; // in components
    const int ok = png_image_write_to_file(&image, path, 0, bitmap->getBits(), stride, nullptr);
    png_image_free(&image);
    return ok != 0;
}

RAS_IBitmap* IGraphicsFolder::OSLoadBitmap(int id, const char* name) {
    FW_TRACE();
    if (!name) return nullptr;
    // Pictures are looked up as in a bundle: the name's last path component,
    // without its extension, with the type "png"; a name with another
    // extension is no picture of ours.
    const char* base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    const char* dot = std::strrchr(base, '.');
    if (dot && strcasecmp(dot + 1, "png") != 0) return nullptr;
    if (dot == base || *base == '\0') return nullptr; // no base name
    KIT_String fileName;
    fileName.Set(base, dot ? static_cast<int>(dot - base) : 0);
    fileName.Append(".png");
    KIT_String path;
    ResourcePath(path, fileName.Get());
    if (path.GetLength() == 0) return nullptr;
    return mLoader(path.Get());
}

IPopupMenu* IGraphicsFolder::CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) {
    FW_TRACE();
    ++mMenus;
    if (rect) mLastPromptRect = *rect;
    mLastMenuChecked = -1;
    for (int i = 0; menu && i < menu->GetNItems() && mLastMenuChecked < 0; ++i)
        if (menu->IsItemChecked(i)) mLastMenuChecked = i;
    if (!menu || mMenuAnswer < 0 || mMenuAnswer >= menu->GetNItems()) return nullptr;
    menu->SetChosenItemIdx(mMenuAnswer);
    return menu;
}

void IGraphicsFolder::CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str,
                                      IParam* param) {
    FW_TRACE();
    ++mTextEntries;
    mLastEntry.Set(str ? str : "");
    if (rect) mLastPromptRect = *rect;
    if (mHasTextAnswer) SetFromStringAfterPrompt(control, param, mTextAnswer.Get());
}

void IGraphicsFolder::SetTextEntryAnswer(const char* text) {
    FW_TRACE();
    mHasTextAnswer = text != nullptr;
    mTextAnswer.Set(text ? text : "");
}

void* IGraphicsFolder::OpenWindow(void* parent) {
    FW_TRACE();
    mWindowOpen = true;
    return this;
}
