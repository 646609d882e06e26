#ifdef DOMAIN	
#ifndef A
#else
#endif
#endif
#ifdef DOMAIN
2
#endif