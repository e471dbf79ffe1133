// Uploaded images, served under /business-api/public/uploads/<kind>/<name>. Only names the
// service chose resolve, so neither traversal nor other files of the data folder are reachable.
#include <fstream>
#include <sstream>

#include "app.hpp"
#include "files/images.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {

void registerPublicFileRoutes(RouteTable& routes) {
  routes.publicRoute("GET", "/public/uploads/{kind}/{file}", [](RequestContext& ctx) {
    auto path = images::resolvePublic(ctx.app.config.dataDir, ctx.params["kind"], ctx.params["file"]);
    if (!path) throw notFound("File not found");
    std::ifstream in(*path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto ext = path->extension().string().substr(1);
    ctx.res.status = 200;
    ctx.res.set_header("Cache-Control", "public, max-age=86400");
    ctx.res.set_header("Content-Security-Policy", "default-src 'none'");
    ctx.res.set_content(ss.str(), images::mimeForExtension(ext));
  });
}

}  // namespace vessra
