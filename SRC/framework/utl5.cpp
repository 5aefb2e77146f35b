// utl5.cpp: utility library. (Placeholder: to be built.)
#include "framework/utl5.h"

void URWORD(Units&, std::string&, int&, int&, int&, int, int&, float&, int, int) {}
void U2DREL(Units&, float*, std::string_view, int, int, int, int, int) {}
void U2DINT(Units&, std::int32_t*, std::string_view, int, int, int, int, int) {}
void U1DREL(Units&, float*, std::string_view, int, int, int) {}
void ULAPRW(Units&, const float*, std::string_view, int, int, int, int, int, int, int) {}
void ULAPRS(Units&, const float*, std::string_view, int, int, int, int, int, int, int) {}
void UCOLNO(Units&, int, int, int, int, int, int) {}
void ULAPRI(Units&, const std::int32_t*, int, int, int, int) {}
void ULASAV(Units&, const float*, std::string_view, int, int, float, float, int, int, int, int) {}
void ULASV2(Units&, const float*, std::string_view, int, int, float, float, int, int, int, int,
            std::string_view, int, const std::int32_t*) {}
void UBUDSV(Units&, int, int, std::string_view, int, const float*, int, int, int, int) {}
void UBDSV1(Units&, int, int, std::string_view, int, const float*, int, int, int, int, float, float,
            float, const std::int32_t*) {}
void UBDSV2(Units&, int, int, std::string_view, int, int, int, int, int, int, float, float, float,
            const std::int32_t*) {}
void UBDSVA(Units&, int, int, int, int, int, int, float, const std::int32_t*, int) {}
void UBDSV3(Units&, int, int, std::string_view, int, const float*, const std::int32_t*, int, int, int,
            int, int, float, float, float, const std::int32_t*) {}
