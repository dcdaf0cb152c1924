// A loadable module that holds nothing but an address: the module tests hand that address to
// the library entry function, so that the module object takes this file for its library.
extern "C" int SireloAddressProbe() { return 7; }
