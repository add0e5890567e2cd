#include <functional>
#include <map>

#include "platform/content/content_database.h"
#include "platform/content/content_database_impl.h"
#include "platform/content/field_codec.h"
#include "platform/content/folder_file.h"
#include "platform/content/reflect.h"
#include "platform/content/suggest.h"

// Assets by path, each read once and kept with its errors: JSON files naming their class, and
// files of other formats through the loaders registered for their extension.

namespace fs = std::filesystem;
using nlohmann::json;

namespace Quillway::Platform {

namespace {

std::map<std::string, ContentDatabase::FileLoader>& FileLoaders() {
    static std::map<std::string, ContentDatabase::FileLoader> loaders;
    return loaders;
}

}  // namespace

void ContentDatabase::RegisterFileLoader(std::string extension, FileLoader loader) {
    FileLoaders()[std::move(extension)] = std::move(loader);
}

Asset* ContentDatabase::LoadAsset(std::string_view rawPath, std::vector<LoadError>& errors) {
    std::string path(rawPath);
    if (!IsSafeRelativePath(path)) {
        errors.push_back({path, "", "asset paths are relative to the content folder, without '..'"});
        return nullptr;
    }
    fs::path ext = fs::path(path).extension();
    bool isJson = ext.empty() || ext == ".json";
    std::string key = isJson ? StripJson(path) : path;
    if (auto it = assets_.find(key); it != assets_.end()) {
        errors.insert(errors.end(), it->second.errors.begin(), it->second.errors.end());
        return it->second.asset.get();
    }
    if (!isJson) {
        auto loader = FileLoaders().find(ext.string());
        if (loader == FileLoaders().end()) {
            errors.push_back({path, "", "no loader for files of type " + ext.string()});
            return nullptr;
        }
        std::string error;
        fs::path resolved;
        if (FolderFile::Check(root_, path, resolved, error) == FolderFile::Status::Missing) {
            errors.push_back({path, "", "file not found in " + root_.string()});
            return nullptr;
        }
        std::error_code ec;
        if (error.empty() && fs::file_size(resolved, ec) > kMaxFileBytes)
            error = "is larger than the " + std::to_string(kMaxFileBytes) + " bytes a content file may hold; refused";
        if (!error.empty()) {
            errors.push_back({path, "", error});
            return nullptr;
        }
        auto asset = loader->second(resolved, error);
        if (!asset) {
            errors.push_back({path, "", error.empty() ? "could not be read" : error});
            return nullptr;
        }
        asset->path_ = key;
        asset->name_ = fs::path(path).stem().string();
        Asset* raw = asset.get();
        assets_[key] = {std::move(asset), {}};
        return raw;
    }
    std::string file = key + ".json";
    std::vector<LoadError> own;
    auto doc = ReadJson(file, own);
    Asset* result = nullptr;
    if (doc) {
        const TypeInfo* info = nullptr;
        if (!doc->is_object() || !doc->contains("class") || !(*doc)["class"].is_string()) {
            own.push_back({file, "/class",
                           "an asset file names its class, e.g. \"class\": \"Quillway.Model.Car.CarConfigDataSO\""});
        } else if (!(info = TypeRegistry::Get().Find((*doc)["class"].get<std::string>())) ||
                   info->kind != TypeKind::Asset) {
            own.push_back({file, "/class", "unknown asset class '" + (*doc)["class"].get<std::string>() + "'"});
        } else if (!info->createAsset) {
            own.push_back({file, "/class", "asset class '" + info->name + "' is abstract"});
        } else {
            auto asset = info->createAsset();
            asset->path_ = key;
            asset->name_ = fs::path(key).filename().string();
            asset->className_ = info->name;
            result = asset.get();
            // Cached before its fields are read, so that assets may refer to each other in cycles.
            assets_[key] = {std::move(asset), {}};
            for (auto& [k, v] : doc->items())
                if (k != "class" && k != "fields" && k != "comment")
                    own.push_back({file, "/" + k, "unknown key" + DidYouMean(k, {"class", "fields", "comment"})});
            std::vector<std::function<void()>> deferred;
            LoadContext ctx{this, file, &own, nullptr, nullptr, &deferred};
            if (doc->contains("fields")) ReadRecord(*info, info->fromBase(result), (*doc)["fields"], ctx, "/fields");
            result->OnLoaded(ctx);
            RemoveRepeatedErrors(own, 0);
            assets_[key].errors = own;
        }
    }
    errors.insert(errors.end(), own.begin(), own.end());
    return result;
}

}  // namespace Quillway::Platform
