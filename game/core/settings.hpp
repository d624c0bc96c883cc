#pragma once

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

// Game tuning values, reached as G::O->Settings.
class Settings : public engine::Component {
public:
    struct Ads {
        int inCarsOffers = 2;
    };

    std::string appVersion = "1.0.0/ru";
    float enemyHPMultplier = 0.1f;
    int carViewsMemoryLimit = 10000;
    float rotateDistance = 0.5f;
    int simpleBeltPrice = 15;
    int crossBeltPrice = 10;
    int elevatorPrice = 10;
    int newCrossPrice = 10;
    int elevatorPriceX2 = 10;
    float garbageProbability = 10;
    int garbagePrice = 1;
    int startMoney = 2000;
    int dummyPrice = 1;
    int threadsPrice = 1;
    int plasticPrice = 1;
    int priceDecreaseAfterCollision = 10;
    int salePercent = 10;
    std::vector<int> parkingCapacity{50, 75, 100};
    float tradeMarkupFactorMin = 0.15f;
    float tradeMarkupFactorMax = 0.3f;
    int tradeMarkupMaxValue = 5000;
    int xpProfitRate = 10;
    int saleAccelEnergy = 5;
    std::vector<glm::vec3> saleTimeProfitLimits;
    int freeManagerPercent = 15;
    int freeManagerTimeMinutes = 15;
    int freeManagerWaitMinutes = 180;
    int paidManagerPercent = 100;
    int autoRepairPrice = 100;
    std::string vkPageUrl = "https://example.org/carfactory";
    int vkAwardMin = 1000;
    int vkAwardMax = 9999;
    float vkAwardFactor = 0.1f;
    Ads ads;
    int badRatingDisplayRate = 20;
    int goodRatingDisplayRate = 100;
    int defaultRatingDisplayRate = 20;
    std::vector<int> yearsToShowOn;
    // The links of the settings window and the rating popups. An empty address hides its button;
    // this build has no web site, support address or store page.
    std::string websiteUrl;
    std::string supportEmail;
    std::string storeUrl;
    // The privacy pages shipped with the game, by their path below its data folder: one for
    // Russian, one for every other language.
    std::string privacyPolicyPage = "privacy/privacy-policy.html";
    std::string privacyPolicyPageRussian = "privacy/privacy-policy-ru.html";
};

// Global tuning values, reached as G::O->Variables (not the "Variables" table of the player database).
class Variables : public engine::Component {
public:
    enum class DiagnosticsType { Buy = 0, Sell = 1 };
    enum class Variants { One = 0, Two = 1, Three = 2 };

    std::string previousScene;
    int userID = 523402134;
    int currentBreakageId = 0;
    int selectedCarID = 0;
    int selectedSellerID = 0;
    std::vector<int> buyerFoundBreakages;
    bool buyerDiagnosticsCompleted = false;
    DiagnosticsType diagnosticsType = DiagnosticsType::Buy;
    Variants Variable2_1 = Variants::One;
    std::string Variable2_2;
    bool Variable2_3 = false;
    int FreeEnergyWaitSeconds = 3600;
    int FreeEnergyAmount = 150;
    int CoinsVideoAmount = 150;
    int AdsEveryRepair = 3;
    bool vibrationEnabled = true;
    bool needToShowAds = false;
    bool needToShowRate = false;
    int CategoryBonus = 100000;
    int LeadershipBonus = 500000;
    int AdsMoneyBonus = 500;
    int maxTutorialSteps = 3;
    float CamFollowFactor = 15;
    // The platform rule turns vibration off only on the Windows and macOS players; this game runs as
    // the "other" platform, which keeps it.
    int freeCoinsCount = 250;
};

// Keeps its object alive across scene loads.
class DoNotDestroy : public engine::Component {
protected:
    void onCreated() override { world().dontDestroyOnLoad(gameObject()); }
};

// Frame-rate setup: the engine's fixed tick does the pacing; this only reports it.
class LockRemover : public engine::Component {
protected:
    void onCreated() override;
};
