import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

const mount = document.getElementById('root');
if (mount) {
  createRoot(mount).render(
    <StrictMode>
      <main>Velmo Quillanthorpe</main>
    </StrictMode>,
  );
}
