#pragma once

namespace Quillway::Model {

// Marks a configuration record: the value that a configuration asset wraps. No operations.
class IConfigData {
public:
    virtual ~IConfigData() = default;

protected:
    IConfigData() = default;
    IConfigData(const IConfigData&) = default;
    IConfigData& operator=(const IConfigData&) = default;
};

}  // namespace Quillway::Model
