// The value types of GUI descriptions: each name builds the value class it stands for and reads
// the node's definition attributes into it. "int" and "int32" are one creator kind.
#include "gui/controls/YElementRegistry.h"

#include "gui/controls/YGuiValues.h"
#include "parameters/YValue.h"
#include "parameters/YValueDouble.h"

namespace
{
template <class Value>
class YValueOfClassCreator : public YValueTypeCreator
{
public:
    using YValueTypeCreator::YValueTypeCreator;
    std::unique_ptr<YValue> Create(YDataTreeNode& node) override
    {
        auto value = std::make_unique<Value>();
        value->LoadDefinition(node);
        return value;
    }
};

// Types whose value classes come with their controls (shapes, standard resources, object
// layouts, enumerations): registered so that their names are known, building nothing yet.
class YPendingValueCreator : public YValueTypeCreator
{
public:
    using YValueTypeCreator::YValueTypeCreator;
    std::unique_ptr<YValue> Create(YDataTreeNode&) override { return nullptr; }
};

template <class Creator>
void Register(YElementRegistry& registry, std::initializer_list<const char*> names)
{
    for (const char* name : names) registry.AddValueType(std::make_unique<Creator>(YString::FromCString(name)));
}
}  // namespace

void RegisterValueTypes(YElementRegistry& registry)
{
    Register<YValueOfClassCreator<YValueInt>>(registry, {"int", "int32", "int64", "int16"});
    Register<YValueOfClassCreator<YValueDouble>>(registry, {"float", "double", "stepdouble"});
    Register<YValueOfClassCreator<YValuePercent>>(registry, {"percents"});
    Register<YPendingValueCreator>(registry, {"signalgeneratorshape"});
    Register<YValueOfClassCreator<YValueFrequency>>(registry, {"frequency", "frequencylog"});
    Register<YValueOfClassCreator<YValueDouble>>(registry, {"frequencylinear"});
    Register<YValueOfClassCreator<YValueVolume>>(registry, {"volume"});
    Register<YValueOfClassCreator<YValueDouble>>(registry, {"panorama", "pitch"});
    Register<YValueOfClassCreator<YValueTime>>(registry, {"timems"});
    Register<YValueOfClassCreator<YValueThreadPriority>>(registry, {"threadpriority"});
    Register<YPendingValueCreator>(registry, {"stdicon", "stdbitmap", "stdcursor", "stdfont", "stdcolor",
                                              "horizontalobjectlayout", "verticalobjectlayout", "language", "country",
                                              "controltype", "captiontype", "modalvalue",
                                              "checkboxstate"});
}
