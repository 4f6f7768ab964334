#pragma once
// Loading of assets kept as JSON files under assets/ (materials, animation clips): the
// file is read once and the asset shared while anything holds it; problems are reported
// under the file's own name through the context of the field that asked for it.
#include <map>
#include <memory>
#include <string>

#include "platform/data/reflect.h"
#include "platform/data/resources.h"

namespace eng {

/// Prefixes the messages of a read with the name of the file being read.
class FileContext final : public ReadContext {
  public:
    FileContext(ReadContext& outer, std::string file) : outer_(outer), file_(std::move(file)) {}
    GameObject* resolvePath(std::string_view) override { return nullptr; }
    void error(const std::string& m) override { outer_.error(file_ + ": " + m); }
    void warning(const std::string& m) override { outer_.warning(file_ + ": " + m); }
    std::string where() const override { return outer_.where(); }

  private:
    ReadContext& outer_;
    std::string file_;
};

/// `path` with or without ".json"; T has `static std::shared_ptr<T> fromJson(const Json&,
/// ReadContext&)` and a `name` member. `kind` names the asset in messages ("material").
template <class T>
std::shared_ptr<T> loadJsonAsset(std::map<std::string, std::weak_ptr<T>>& cache,
                                 const std::string& path, ReadContext& ctx, const char* kind) {
    if (auto hit = cache[path].lock()) return hit;
    std::string file = path;
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
    auto doc = Resources::json(file);
    if (!doc.ok()) {
        ctx.error(std::string(kind) + " \"" + path + "\": " + doc.error());
        return nullptr;
    }
    FileContext fileCtx(ctx, file);
    auto asset = T::fromJson(*doc.value(), fileCtx);
    if (!asset) return nullptr;
    asset->name = path;
    cache[path] = asset;
    return asset;
}

}  // namespace eng
