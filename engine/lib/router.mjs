// The route table: each route is a method, a path pattern whose ":name"
// segments are parameters, and a handler. A parameter is decoded exactly once
// and checked by the validator registered for its name before any handler
// runs, so no handler ever sees an unchecked slug or file id.
import { HttpError, badRequest } from './http.mjs';

export function createRouter(validators) {
  const routes = [];

  function add(method, pattern, handler, options = {}) {
    routes.push({ method, segments: pattern.split('/').slice(1), handler, options });
  }

  function matchSegments(route, parts) {
    if (route.segments.length !== parts.length) return null;
    const params = {};
    for (let i = 0; i < parts.length; i += 1) {
      const want = route.segments[i];
      if (want.startsWith(':')) {
        let value;
        try {
          value = decodeURIComponent(parts[i]);
        } catch {
          throw badRequest('A path parameter is not valid URI text.');
        }
        params[want.slice(1)] = value;
      } else if (want !== parts[i]) {
        return null;
      }
    }
    return params;
  }

  /** Finds the route for a method and a raw (still encoded) path. */
  function resolve(method, pathname) {
    const parts = pathname.split('/').slice(1);
    let pathMatched = false;
    for (const route of routes) {
      const params = matchSegments(route, parts);
      if (!params) continue;
      pathMatched = true;
      if (route.method !== method) continue;
      for (const [name, value] of Object.entries(params)) {
        const check = validators[name];
        if (!check) throw new Error(`no validator for the path parameter ${name}`);
        check(value);
      }
      return { route, params };
    }
    if (pathMatched) throw new HttpError(405, 'method_not_allowed', `${method} is not allowed here.`);
    return null;
  }

  return { add, resolve };
}
