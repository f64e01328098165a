import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { selectAdapter } from './engine/adapter';
import { useApp } from './engine/app-state';
import { AppProvider } from './engine/AppProvider';

function Placeholder() {
  const { status } = useApp();
  return <main data-status={status}>Velmo Quillanthorpe</main>;
}

void selectAdapter().then((adapter) => {
  const mount = document.getElementById('root');
  if (!mount) return;
  createRoot(mount).render(
    <StrictMode>
      <AppProvider adapter={adapter}>
        <Placeholder />
      </AppProvider>
    </StrictMode>,
  );
});
