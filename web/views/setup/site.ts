// The product's web site, a setting: it carries the waitlist page and the
// browser copy of the app, where a browser types its pairing code.

export const PRODUCT_SITE = 'https://velmoquillanthorpe.com';

const LOOPBACK_HOST = /^(localhost|.+\.localhost|127(\.\d{1,3}){3}|\[::1\]|0\.0\.0\.0)$/i;

/** Whether an origin is a page of this PC (the engine's own page can take no pairing code). */
export function isLocalOrigin(origin: string): boolean {
  try {
    return LOOPBACK_HOST.test(new URL(origin).hostname);
  } catch {
    return false;
  }
}

/** The site a browser is paired from: the first origin named that is not of this PC, else the product's site. */
export function pairingSite(...named: readonly (readonly string[] | undefined)[]): string {
  return named.flatMap((origins) => origins ?? []).find((origin) => !isLocalOrigin(origin)) ?? PRODUCT_SITE;
}
