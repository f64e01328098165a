import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { selectAdapter } from '../engine/adapter';
import { startSignIn } from '../engine/headStart';
import { App } from './App';

/**
 * Starts the page: picks the host's adapter, starts signing in (the token,
 * then the first health request) so the engine answers while React renders,
 * then mounts the app on #root.
 */
export async function bootstrap(): Promise<void> {
  const adapter = await selectAdapter();
  const mount = document.getElementById('root');
  if (!mount) return;
  const headStart = startSignIn(adapter);
  createRoot(mount).render(
    <StrictMode>
      <App adapter={adapter} headStart={headStart} />
    </StrictMode>,
  );
}
