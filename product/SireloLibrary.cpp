// libSirelo.so: the product and the framework in one shared library. The host entry points are
// defined here as they are added; everything else stays hidden.
