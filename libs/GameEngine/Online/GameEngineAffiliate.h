#pragma once
// Store links of promoted games: the link is rewritten onto the store's
// address with the partner parameter and a campaign text, its redirects are
// followed in the background (by hand: at most 10 hops, http and https only,
// 30 s in all), and then the last redirecting address is opened, or a plain
// store link for the player's country when nothing redirected. One such
// operation runs at a time; taps meanwhile are dropped.

#include <atomic>
#include <optional>
#include <string>

#include "GameEngineAppConfig.h"
#include "Ref.h"

class GameEngineAffiliate : public Object, public AppConfigurationObserver {
public:
    static constexpr int kMaxRedirects = 10;
    static constexpr double kTimeoutSeconds = 30;

    static GameEngineAffiliate* Instance();
    GameEngineAffiliate();

    void appConfigurationChanged() override;
    // Rewrites and opens the link; the type is "MOREGAMES" or "NEWSFEED".
    void openAffiliateFor(const std::string& link, const std::string& type);
    bool redirectInProgress() const { return _inProgress; }

    const std::string& linkParamPHG() const { return _linkParamPHG; }
    void setLinkParamPHG(const std::string& param) { _linkParamPHG = param; }
    const std::optional<std::string>& iTunesURL() const { return _iTunesURL; }
    const std::optional<std::string>& iTunesFallbackURL() const { return _iTunesFallbackURL; }

    // The store's web address S ($VELMORATRIX_STORE_ADDRESS or the build's).
    static std::string storeAddress();
    static std::string getCurrentCountryCode();
    static std::optional<std::string> makeAffiliateCompatibleLink(const std::string& link);
    std::string getAffiliateLinkForPHG(const std::string& link, const std::string& countryCode,
                                       const std::string& signature) const;
    // The same with the country first.
    std::string getAffiliateLinkForCountry(const std::string& countryCode, const std::string& link,
                                           const std::string& signature) const {
        return getAffiliateLinkForPHG(link, countryCode, signature);
    }
    std::string getAffiliateLinkFor(const std::string& link, const std::string& signature) const;
    static std::string getNonAffiliateLinkFor(const std::string& link, const std::optional<std::string>& countryCode);
    static std::string generateSignature(const std::optional<std::string>& bundleID, const std::string& type);

private:
    void loadEnded(bool ok, const std::optional<std::string>& lastRedirect);

    std::string _linkParamPHG;
    std::optional<std::string> _iTunesURL;
    std::optional<std::string> _iTunesFallbackURL;
    bool _inProgress = false;
};
