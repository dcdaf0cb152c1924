// Small resource libraries built in memory, for the resource library's tests and for the tests
// of what loads one.
#pragma once

#include "io/TreeTestUtil.h"
#include "io/YResourceLibrary.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace resource_fixture
{
struct Item
{
    const char* id;
    std::string bytes;
    int32_t compressed;  // the attribute's value; -1 leaves it out
};

inline std::string Deflated(const std::string& bytes)
{
    std::string out(compressBound(uLong(bytes.size())), '\0');
    uLongf n = uLongf(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 9);
    out.resize(n);
    return out;
}

// A library whose data block holds the items' bytes back to back (compressed ones deflated).
inline void Build(YResourceLibrary& library, const std::vector<Item>& items)
{
    library.m_Name = S("Library");
    YDataTreeNode* resources = library.AddSubItem(S("resources"));
    std::string data;
    for (const Item& item : items)
    {
        const std::string stored = item.compressed > 0 && (item.compressed & 0xFF) ? Deflated(item.bytes) : item.bytes;
        YDataTreeNode* r = resources->AddSubItem(S("resource"));
        r->SetAttribute(Key("id"), Text(S(item.id)));
        r->SetAttribute(Key("offset"), Int(int32_t(data.size())));
        r->SetAttribute(Key("size"), Int(int32_t(stored.size())));
        if (item.compressed >= 0) r->SetAttribute(Key("compressed"), Int(item.compressed));
        data += stored;
    }
    library.m_Data.Resize(int64_t(data.size()));
    if (!data.empty()) std::memcpy(library.m_Data.m_Data, data.data(), data.size());
    library.BuildIndex();
}

inline std::string Saved(YResourceLibrary& library)
{
    YMemoryStream out;
    library.Save(out);
    return Bytes(out);
}

inline const std::vector<Item> kItems = {
    {"Knob", "knob image bytes", -1},
    {"knob", "second knob", 0},
    {"Style.xml", std::string(500, 's') + "<style/>", 1},
    {"Empty", "", 0},
    {"Wide", "compressed 256 means plain", 256},
};
}  // namespace resource_fixture
