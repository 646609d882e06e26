#ifdef VERTEX
unterminated
#ifdef VERTEXX
#ifdef HULL