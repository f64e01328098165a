import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { selectAdapter } from '../engine/host';
import { App } from './App';

/** Starts the page: picks the host's adapter, then mounts the app on #root. */
export async function bootstrap(): Promise<void> {
  const adapter = await selectAdapter();
  const mount = document.getElementById('root');
  if (!mount) return;
  createRoot(mount).render(
    <StrictMode>
      <App adapter={adapter} />
    </StrictMode>,
  );
}
