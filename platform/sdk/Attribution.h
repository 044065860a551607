#pragma once
// The attribution service: ad revenue records and the device's push token.

#include <string>

namespace hy {

struct AdRevenueRecord {
    std::string source;
    double revenue = 0; // in the currency's unit
    std::string currency;
    std::string network;
};

class Attribution {
  public:
    virtual ~Attribution() = default;
    virtual void trackAdRevenue(const AdRevenueRecord& record) = 0;
    virtual void setPushToken(const std::string& token) = 0;
};

Attribution& attribution();
void setAttribution(Attribution* a);

} // namespace hy
