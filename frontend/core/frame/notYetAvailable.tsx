import { lazy } from 'react';

/**
 * A lazy view standing in for one that is still to be written. Replace the route table entry with
 * `lazy(() => import('@/<subsystem>/<folder>/<Name>View'))` when the real view lands.
 */
export function notYetAvailable(title: string) {
  return lazy(() =>
    import('./NotAvailableView').then(({ default: NotAvailableView }) => ({
      default: function PendingView() {
        return <NotAvailableView title={title} />;
      },
    })),
  );
}
