/// outer doc
//! inner doc
/** block doc */
/*! inner block */
/* plain /* nested */ comment */ // line
x
