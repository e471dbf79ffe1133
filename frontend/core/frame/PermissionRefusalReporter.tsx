import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { setPermissionDeniedHandler } from '@/core/api';
import { toast } from '@/core/lib/toast';
import { needsTwoFactorSetup, PERMISSION_TOAST_TITLE, permissionRefusalText, TWO_FACTOR_SETUP_PATH } from './permissionMessage';

const ignoreRefusal = () => {};

/**
 * Shows the service's permission refusals as a toast while the frame is mounted. An owner of a
 * business that requires two-factor sign-in is sent to set it up.
 */
export function PermissionRefusalReporter() {
  const navigate = useNavigate();
  useEffect(() => {
    setPermissionDeniedHandler((refusal) => {
      if (needsTwoFactorSetup(refusal)) {
        navigate(TWO_FACTOR_SETUP_PATH);
        return;
      }
      toast({ title: PERMISSION_TOAST_TITLE, description: permissionRefusalText(refusal), variant: 'destructive' });
    });
    return () => setPermissionDeniedHandler(ignoreRefusal);
  }, [navigate]);
  return null;
}
