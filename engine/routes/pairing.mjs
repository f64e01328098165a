// Pairing browsers: a one-time code, the paired devices with the origins
// this engine answers on, unpairing, and the redeem step of the browser.
export default function register(router, ctx) {
  const { pairing } = ctx;
  // A paired browser may not pair others or unpair anyone.
  const local = { needsRoot: false, localOnly: true };
  router.add('POST', '/v1/pair/code', async () => pairing.issue(ctx.ownOrigins()), local);
  router.add('GET', '/v1/pair/devices', async () => ({ origins: ctx.ownOrigins(), devices: await pairing.devices() }), local);
  router.add('DELETE', '/v1/pair/devices/:device', async ({ params }) => {
    await pairing.unpair(params.device);
    return { ok: true };
  }, local);
  // Open to a browser that has no token yet: the one-time code is the proof.
  router.add('POST', '/v1/pair/redeem', async ({ body, origin }) => pairing.redeem(body.code, origin), { needsRoot: false });
}
