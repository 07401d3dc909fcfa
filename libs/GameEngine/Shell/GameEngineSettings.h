#pragma once
// Build constants of the game: the engine version the game was made for, its
// name and its store application id. Later services add their addresses and
// ids here.

// The engine's own version and the version these settings were written for;
// the start-up compares them.
#define GAME_ENGINE_VERSION "1.2"
#define kGameEngineSettingsVersion "1.2"

// The game's display title.
#define kGameName "Velmoratrix"
// The game's numeric id in the application store.
#define kAppStoreId 1483920617
// The application version, as the bundle's information list carries it.
#define kAppVersion "1.0"

// The maker's pages that the menus' page buttons open: the social-network
// page (its app link first, then its web address), the microblog page and
// the web site.
#define kMakerSocialPageAppLink "fb://profile/4108297153"
#define kMakerSocialPageURL "https://social.example.org/quorvantis"
#define kMakerMicroblogURL "https://microblog.example.org/quorvantis"
#define kMakerWebSiteURL "https://quorvantis.example.org/"

// The more-games list: the host its preview images are fetched from (by file
// name) and the video service's embed address its trailers open (by id).
#define kMoreGamesImageHost "https://images.example.org/moregames/"
#define kTrailerEmbedAddress "https://video.example.org/embed/"

// The online services' constants.
// The application store's web address S, which store links are rewritten
// onto; $VELMORATRIX_STORE_ADDRESS replaces it (tests point it at a local
// server).
#define kStoreAddress "https://apps.example.org"
// The host of the store application's review page.
#define kStoreReviewHost "apps.example.org"
// The store's partner parameter for affiliate links: its key and the
// six-character affiliate token.
#define kAffiliateToken "8pK3wz"
#define kAffiliateLinkParam "at=" kAffiliateToken
// The analytics tracking id.
#define kAnalyticsTrackingId "UA-48213907-1"
// The ad network's publisher id.
#define kAdPublisherId "pub-7302958164027315"
// The ad-mediation service's publisher id, which starts the service.
#define kMediationPublisherId "5e0c9b1fd2a47e86c3b05f9d1a6e24c7"
