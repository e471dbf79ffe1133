import { useEffect } from 'react';
import { setPermissionDeniedHandler } from '@/core/api';
import { toast } from '@/core/lib/toast';
import { PERMISSION_TOAST_TITLE, permissionRefusalText } from './permissionMessage';

const ignoreRefusal = () => {};

/** Shows the service's permission refusals as a toast while the frame is mounted. */
export function PermissionRefusalReporter() {
  useEffect(() => {
    setPermissionDeniedHandler((refusal) => {
      toast({ title: PERMISSION_TOAST_TITLE, description: permissionRefusalText(refusal), variant: 'destructive' });
    });
    return () => setPermissionDeniedHandler(ignoreRefusal);
  }, []);
  return null;
}
