/*
 * Rewrites promoted-game store links onto the store's address and opens them. openAffiliateFor
 * builds the partner link and a plain fallback link, then follows the partner link's redirects one
 * request at a time on a background pool. After that, loadEnded runs on the main queue and opens
 * the last redirecting address or the fallback. _inProgress is set before the load and cleared in
 * loadEnded, so a second tap in the meantime returns at once. The link parameter starts from the
 * build's value and then follows the configuration.
 */
#include "GameEngineAffiliate.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "AppPaths.h"
#include "EngineSingleton.h"
#include "GameEngineAppServices.h"
#include "GameEngineDevice.h"
#include "GameEngineDownload.h"
#include "GameEngineSettings.h"
#include "HTTPClient.h"
#include "Log.h"
#include "PropertyList.h"
#include "TaskQueue.h"

namespace {
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isHTTP(const std::string& url) {
    std::string l = lower(url.substr(0, 8));
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

void removeAll(std::string& text, const std::string& what) {
    if (what.empty()) return;
    // Searching again from the same position after each erase catches occurrences that run into
    // each other; the empty guard prevents an endless loop.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

std::optional<std::string> bundleIdentifier() {
    std::optional<Value> info = PropertyList::readFile(AppPaths::bundlePath("Info.plist"));
    if (info && (*info)["CFBundleIdentifier"].isString()) return (*info)["CFBundleIdentifier"].asString();
    return std::nullopt;
}
}  // namespace

GameEngineAffiliate* GameEngineAffiliate::Instance() {
    return EngineSingleton<GameEngineAffiliate>::instance("GameEngineAffiliate");
}

GameEngineAffiliate::GameEngineAffiliate() : _linkParamPHG(kAffiliateLinkParam) {
    GameEngineAppConfig::Instance()->registerObserver(this);
}

void GameEngineAffiliate::appConfigurationChanged() {
    const Value* config = GameEngineAppConfig::Instance()->appConfig();
    if (!config) return;
    // Only a string under Affiliate/LinkParamPHG replaces the parameter; otherwise the previous
    // one stays.
    const Value* param = (*config)["Affiliate"].find("LinkParamPHG");
    if (param && param->isString()) _linkParamPHG = param->asString();
}

std::string GameEngineAffiliate::storeAddress() {
    const char* env = std::getenv("VELMORATRIX_STORE_ADDRESS");
    std::string s = env && *env ? env : kStoreAddress;
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

std::string GameEngineAffiliate::getCurrentCountryCode() {
    return GameEngineDevice::Instance()->getCurrentCountryCode().value_or("");
}

std::optional<std::string> GameEngineAffiliate::makeAffiliateCompatibleLink(const std::string& link) {
    std::string s = storeAddress();
    // The host is the text after "://", or the whole address when it has none.
    std::string host = s.substr(s.find("://") == std::string::npos ? 0 : s.find("://") + 3);
    std::string rest = link;
    removeAll(rest, "http://" + host + "/us/");
    removeAll(rest, "https://" + host + "/us/");
    // Texts shorter than "app/" hold no store app path.
    if (rest.size() < 4) return std::nullopt;
    std::string l = lower(rest);
    // The prefix test ignores case but the search below does not, so "APP/" only counts at the
    // very start.
    if (l.rfind("app/", 0) == 0) return rest;
    size_t at = rest.find("app/");
    if (at == std::string::npos) return std::nullopt;
    return rest.substr(at);
}

std::string GameEngineAffiliate::getAffiliateLinkForPHG(const std::string& link, const std::string& countryCode,
                                                        const std::string& signature) const {
    std::optional<std::string> path = makeAffiliateCompatibleLink(link);
    if (!path) return link;
    std::string out = storeAddress() + "/" + lower(countryCode) + "/" + *path;
    // A path that already has a query gets the parameter after "&"; e.g. path app/x?mt=8 with
    // country DE becomes S/de/app/x?mt=8& followed by the parameter, then &ct= and the signature
    // when one is given.
    out += path->find('?') == std::string::npos ? "?" : "&";
    out += _linkParamPHG;
    if (!signature.empty()) out += "&ct=" + signature;
    return out;
}

std::string GameEngineAffiliate::getAffiliateLinkFor(const std::string& link, const std::string& signature) const {
    std::string country = getCurrentCountryCode();
    return getAffiliateLinkForPHG(link, country.empty() ? "US" : country, signature);
}

std::string GameEngineAffiliate::getNonAffiliateLinkFor(const std::string& link,
                                                        const std::optional<std::string>& countryCode) {
    std::optional<std::string> path = makeAffiliateCompatibleLink(link);
    if (!path) return link;
    std::string country = countryCode ? *countryCode : getCurrentCountryCode();
    if (country.empty()) country = "US";
    return storeAddress() + "/" + lower(country) + "/" + *path;
}

std::string GameEngineAffiliate::generateSignature(const std::optional<std::string>& bundleID, const std::string& type) {
    std::string s = bundleID.value_or("Unknown") + "_" + type;
    // Signatures are kept to at most 43 characters; with no bundle id the text starts with
    // Unknown, e.g. Unknown_MOREGAMES.
    if (s.size() >= 44) s.resize(43);
    return s;
}

void GameEngineAffiliate::openAffiliateFor(const std::string& link, const std::string& type) {
    if (_inProgress) return;
    _inProgress = true;
    std::optional<std::string> bundleID = bundleIdentifier();
    std::string signature = generateSignature(bundleID, type);
    std::string affiliateLink = getAffiliateLinkFor(link, signature);
    VMLog("linkTo      : %s", link.c_str());
    VMLog("type        : %s", type.c_str());
    VMLog("bundleID    : %s", bundleID.value_or("(null)").c_str());
    VMLog("signature   : %s", signature.c_str());
    VMLog("link        : %s", affiliateLink.c_str());
    // The fallback is computed now and the last redirect is cleared, so loadEnded never sees a
    // previous tap's address.
    _iTunesFallbackURL = getNonAffiliateLinkFor(link, std::nullopt);
    _iTunesURL.reset();

    // The weak reference lets the object go away while the load runs; in that case the reply is
    // dropped.
    WeakRef<GameEngineAffiliate> weak(this);
    GameEngineDownload::runOnPool([weak, affiliateLink](const std::atomic<bool>* cancel) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kTimeoutSeconds);
        std::optional<std::string> lastRedirect;
        std::string url = affiliateLink;
        bool ok = false;
        // Up to kMaxRedirects + 1 requests share one deadline, and each request gets only the time
        // left; a link that is not http or https ends the loop with ok false.
        for (int hop = 0; hop <= kMaxRedirects; ++hop) {
            if (!isHTTP(url)) break;
            double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0 || cancel->load()) break;
            HTTPClient::Request request;
            request.url = url;
            // Redirects are followed by hand so that each redirecting address can be recorded and
            // the loop can stop at other schemes.
            request.followRedirects = false;
            request.timeoutSeconds = left;
            request.cancel = cancel;
            request.maxBytes = size_t(1) << 20;
            HTTPClient::Response r = HTTPClient::perform(request);
            if (r.status == 0) {
                VMLog("GameEngineAffiliate: cannot load '%s': %s", url.c_str(), r.error.c_str());
                break;
            }
            // lastRedirect holds the address that answered with the redirect, not the redirect's
            // target.
            if (r.status >= 300 && r.status < 400 && !r.location.empty()) {
                lastRedirect = url;
                if (!isHTTP(r.location)) {
                    // Another scheme (the store application's own): the load
                    // ends here, at the last redirecting address.
                    ok = true;
                    break;
                }
                url = r.location;
                // After the last allowed hop, the loop ends with ok still false.
                if (hop == kMaxRedirects) VMLog("GameEngineAffiliate: more than %d redirects", kMaxRedirects);
                continue;
            }
            // Any other response, an error status included, counts as a finished load.
            ok = true;
            break;
        }
        // A cancelled load posts nothing.
        if (cancel->load()) return;
        MainThreadQueue::shared().post([weak, ok, lastRedirect] {
            if (GameEngineAffiliate* self = weak.get()) self->loadEnded(ok, lastRedirect);
        });
    });
}

void GameEngineAffiliate::loadEnded(bool ok, const std::optional<std::string>& lastRedirect) {
    _iTunesURL = lastRedirect;
    if (ok) {
        // A failed load opens nothing; a successful one prefers the last redirect over the plain
        // store link.
        const std::optional<std::string>& target = _iTunesURL ? _iTunesURL : _iTunesFallbackURL;
        if (target) GameEngineAppServices::Instance()->openURL(*target);
    }
    _inProgress = false;
}
