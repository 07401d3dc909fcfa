#include "GameEngineInterstitialNewsfeedFeed.h"
