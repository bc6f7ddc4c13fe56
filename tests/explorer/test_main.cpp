// GoogleTest's main in a single-threaded apartment, as Explorer calls a
// handler registered with ThreadingModel=Apartment.
#include <objbase.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    const int status = RUN_ALL_TESTS();
    CoUninitialize();
    return status;
}
