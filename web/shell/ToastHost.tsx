import { useApp } from '../engine/app-state';

/** The visible toasts, oldest first, bottom right above the update card. */
export function ToastHost() {
  const { toasts } = useApp();
  return (
    <div className="toast-host" role="status" aria-live="polite">
      {toasts.map((toast) => (
        <div key={toast.id} className={toast.tone ? `toast ${toast.tone}` : 'toast'}>
          {toast.text}
        </div>
      ))}
    </div>
  );
}
