// The element registry: maps the element names of GUI descriptions (layouts, containers,
// controls) to creators, and the "type" of value nodes to value-type creators. Names compare
// without regard to case or accents. One registry exists per process; it hangs on the resource
// library (io keeps the slot, gui fills it: io may not know the controls), built on first use by
// EnsureElementRegistry.
//
// Threads: built and read on the GUI thread; read-only once built.
#pragma once

#include "core/YString.h"

#include <cstdint>
#include <memory>
#include <vector>

class YControl;
class YDataTreeNode;
class YResourceLibrary;
class YValue;

// Builds the element of its name under a parent control from a description node; returns the
// new object (a control, owned by the parent) or null for a layout, which the parent owns.
class YElementCreator
{
public:
    explicit YElementCreator(const YString& name) : m_Name(name) {}
    virtual ~YElementCreator() = default;
    virtual YControl* Create(YControl& parent, YDataTreeNode& node, int32_t flags) = 0;
    const YString& GetName() const { return m_Name; }

private:
    YString m_Name;
};

// Builds a typed value object (YValue, from the parameters) from a value node: the value's
// definition attributes ("min", "max", "default", "value", "format", ...) are read from it.
class YValueTypeCreator
{
public:
    explicit YValueTypeCreator(const YString& name) : m_Name(name) {}
    virtual ~YValueTypeCreator() = default;
    // Null for a type whose value class is not there yet.
    virtual std::unique_ptr<YValue> Create(YDataTreeNode& node) = 0;
    const YString& GetName() const { return m_Name; }

private:
    YString m_Name;
};

class YElementRegistry
{
public:
    static constexpr int32_t kElementBuckets = 32;
    static constexpr int32_t kValueTypeBuckets = 8;

    // The bucket of a name in a table of that many buckets (a power of two): the one-at-a-time
    // hash of the lower-cased name, mixed once more.
    static uint32_t HashName(const YString& name);
    static int32_t BucketOf(const YString& name, int32_t buckets);

    // Registers the layout and container creators (the controls join with their classes) and
    // the value types.
    void Build();
    void AddElement(std::unique_ptr<YElementCreator> creator);
    void AddValueType(std::unique_ptr<YValueTypeCreator> creator);

    YElementCreator* FindElementCreator(const YString& name) const;
    YElementCreator* FindElementCreator(const YDataTreeNode& node) const;
    // Reads the node's required "type"; null for an unknown type.
    std::unique_ptr<YValue> CreateValueFromNode(YDataTreeNode& node) const;

    int32_t GetElementCount() const { return m_ElementCount; }
    int32_t GetValueTypeCount() const { return m_ValueTypeCount; }

private:
    template <class Creator>
    using Bucket = std::vector<std::unique_ptr<Creator>>;
    template <class Creator>
    static void Insert(Bucket<Creator>& bucket, std::unique_ptr<Creator> creator);
    template <class Creator>
    static Creator* Lookup(const Bucket<Creator>& bucket, const YString& name);

    Bucket<YElementCreator> m_Elements[kElementBuckets];
    int32_t m_ElementCount = 0;
    Bucket<YValueTypeCreator> m_ValueTypes[kValueTypeBuckets];
    int32_t m_ValueTypeCount = 0;
};

// The process's registry, built on first use (library may be null until the resource library
// carries the slot).
YElementRegistry& EnsureElementRegistry(YResourceLibrary* library);

// Creates the children of a description node under parent: each child element through its
// creator; children without a creator are skipped.
void CreateChildElements(YControl& parent, YDataTreeNode& node);

// Registers the 30 value-type names (YValueTypeCreators.cpp).
void RegisterValueTypes(YElementRegistry& registry);

// Keyword tables of description attributes: the index of text, or -1 (case and accents
// ignored). Control types 0..24, caption types 0..3, fonts 0..12, placements 0..10.
int32_t LookupControlType(const YString& text);
int32_t LookupCaptionType(const YString& text);
int32_t LookupFont(const YString& text);
int32_t LookupPlacement(const YString& text);
