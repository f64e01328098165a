// Every resource module of the API, in the order their routes are tried.
import system from './system.mjs';

export const routeModules = [system];
