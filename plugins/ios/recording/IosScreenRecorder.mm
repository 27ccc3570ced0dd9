#include "plugins/ios/recording/IosScreenRecorder.h"
#include "plugins/recording/RecordingPlugin.h"

#import <ReplayKit/ReplayKit.h>
#import <UIKit/UIKit.h>

#include <string>

// The shell's root view controller, over which the plug-in presents.
extern "C" UIViewController* VezozShellRootViewController(void);

// The overlay window's root: it turns as the game's root turns.
@interface VezozReplayKitOverlayViewController : UIViewController
@property(nonatomic) NSUInteger supportedInterfaceOrientationMask;
@end

@implementation VezozReplayKitOverlayViewController
- (UIInterfaceOrientationMask)supportedInterfaceOrientations
{
    return self.supportedInterfaceOrientationMask;
}
- (BOOL)shouldAutorotate
{
    return YES;
}
@end

// Receives the platform's delegate calls and hands them to the recorder's callbacks.
@interface VezozReplayKitDelegate : NSObject <RPPreviewViewControllerDelegate, RPBroadcastActivityViewControllerDelegate,
                                              RPBroadcastControllerDelegate, UIPopoverControllerDelegate>
@property(nonatomic, copy) void (^previewClosed)(void);
@property(nonatomic, copy) void (^serviceChosen)(RPBroadcastController*, NSError*);
@property(nonatomic, copy) void (^broadcastFinished)(NSError*);
@end

@implementation VezozReplayKitDelegate
- (void)previewControllerDidFinish:(RPPreviewViewController*)previewController
{
    [previewController dismissViewControllerAnimated:YES
                                          completion:^{
                                            if (self.previewClosed)
                                                self.previewClosed();
                                          }];
}
- (void)broadcastActivityViewController:(RPBroadcastActivityViewController*)controller
       didFinishWithBroadcastController:(RPBroadcastController*)broadcastController
                                  error:(NSError*)error
{
    [controller dismissViewControllerAnimated:YES
                                   completion:^{
                                     if (self.serviceChosen)
                                         self.serviceChosen(broadcastController, error);
                                   }];
}
- (void)broadcastController:(RPBroadcastController*)broadcastController didFinishWithError:(NSError*)error
{
    if (self.broadcastFinished)
        self.broadcastFinished(error);
}
- (void)broadcastController:(RPBroadcastController*)broadcastController didUpdateServiceInfo:(NSDictionary*)serviceInfo
{
}
@end

namespace recordingplugin
{
    namespace
    {
        nativeservices::RecorderError ErrorOf(NSError* error)
        {
            return error ? nativeservices::RecorderError(static_cast<int64_t>(error.code)) : nativeservices::RecorderError();
        }

        CGRect RectOf(const nativeservices::ViewRect& r) { return CGRectMake(r.x, r.y, r.width, r.height); }

        void OnMain(void (^block)(void)) { dispatch_async(dispatch_get_main_queue(), block); }

        class IosScreenRecorder final : public nativeservices::ScreenRecorder
        {
        public:
            IosScreenRecorder() : m_Delegate([[VezozReplayKitDelegate alloc] init])
            {
                m_Delegate.broadcastFinished = ^(NSError* error) {
                  if (onBroadcastFinished)
                      onBroadcastFinished(ErrorOf(error));
                };
            }

            bool IsAvailable() override { return [RPScreenRecorder sharedRecorder].available; }
            bool IsRecording() override { return [RPScreenRecorder sharedRecorder].recording; }
            void SetMicrophoneEnabled(bool enabled) override { [RPScreenRecorder sharedRecorder].microphoneEnabled = enabled; }
            void SetCameraEnabled(bool enabled) override { [RPScreenRecorder sharedRecorder].cameraEnabled = enabled; }

            void StartRecording(nativeservices::RecorderDone done) override
            {
                [[RPScreenRecorder sharedRecorder] startRecordingWithHandler:^(NSError* error) {
                  done(ErrorOf(error));
                }];
            }

            void StopRecording(nativeservices::RecorderDone done) override
            {
                [[RPScreenRecorder sharedRecorder] stopRecordingWithHandler:^(RPPreviewViewController* preview, NSError* error) {
                  if (!error)
                  {
                      m_Preview = preview;
                      m_Preview.previewControllerDelegate = m_Delegate;
                  }
                  done(ErrorOf(error));
                }];
            }

            void DiscardRecording(std::function<void()> done) override
            {
                [[RPScreenRecorder sharedRecorder] discardRecordingWithHandler:^{
                  m_Preview = nil;
                  done();
                }];
            }

            void ChooseBroadcastService(bool inPopover, nativeservices::RecorderDone done) override
            {
                m_Delegate.serviceChosen = ^(RPBroadcastController* controller, NSError* error) {
                  if (!error)
                  {
                      m_Broadcast = controller;
                      m_Broadcast.delegate = m_Delegate;
                  }
                  done(ErrorOf(error));
                };
                OnMain(^{
                  [RPBroadcastActivityViewController loadBroadcastActivityViewControllerWithHandler:^(
                                                         RPBroadcastActivityViewController* picker, NSError* error) {
                    if (error)
                        return done(ErrorOf(error));
                    picker.delegate = m_Delegate;
                    UIViewController* root = VezozShellRootViewController();
                    if (inPopover)
                    {
                        m_Popover = [[UIPopoverController alloc] initWithContentViewController:picker];
                        m_Popover.delegate = m_Delegate;
                        m_Popover.popoverContentSize = root.view.frame.size;
                        [m_Popover presentPopoverFromRect:CGRectMake(0, 0, 1, 1)
                                                   inView:root.view
                                 permittedArrowDirections:UIPopoverArrowDirectionAny
                                                 animated:YES];
                    }
                    else
                        [root presentViewController:picker animated:YES completion:nil];
                  }];
                });
            }

            void StartBroadcast(nativeservices::RecorderDone done) override
            {
                [m_Broadcast startBroadcastWithHandler:^(NSError* error) {
                  done(ErrorOf(error));
                }];
            }

            void FinishBroadcast(nativeservices::RecorderDone done) override
            {
                [m_Broadcast finishBroadcastWithHandler:^(NSError* error) {
                  done(ErrorOf(error));
                }];
            }

            void PauseBroadcast() override { [m_Broadcast pauseBroadcast]; }
            void ResumeBroadcast() override { [m_Broadcast resumeBroadcast]; }
            bool IsBroadcasting() override { return m_Broadcast.broadcasting; }
            bool IsBroadcastPaused() override { return m_Broadcast.paused; }

            void PresentPreview(int32_t style, std::function<void()> closed) override
            {
                RPPreviewViewController* preview = m_Preview;
                m_Delegate.previewClosed = ^{
                  closed();
                };
                OnMain(^{
                  UIViewController* root = VezozShellRootViewController();
                  preview.modalPresentationStyle = static_cast<UIModalPresentationStyle>(style);
                  preview.modalInPopover = YES;
                  preview.modalPresentationCapturesStatusBarAppearance = NO;
                  preview.popoverPresentationController.sourceView = root.view;
                  [root presentViewController:preview animated:YES completion:nil];
                });
            }

            void SetCameraPreviewShown(bool shown) override
            {
                OnMain(^{
                  UIView* camera = [RPScreenRecorder sharedRecorder].cameraPreviewView;
                  if (shown)
                      [VezozShellRootViewController().view addSubview:camera];
                  else
                      [camera removeFromSuperview];
                });
            }

            void ShowOverlayWindow(const nativeservices::ViewRect& frame, const nativeservices::RecordButtonShape& shape) override
            {
                const nativeservices::RecordButtonShape b = shape;
                OnMain(^{
                  if (!m_Overlay)
                  {
                      m_Overlay = [[UIWindow alloc] initWithFrame:RectOf(frame)];
                      m_Overlay.backgroundColor = [UIColor colorWithRed:0 green:0 blue:0 alpha:0];
                      m_Overlay.userInteractionEnabled = YES;
                      m_Overlay.windowLevel = UIWindowLevelAlert;
                      VezozReplayKitOverlayViewController* controller = [[VezozReplayKitOverlayViewController alloc] init];
                      controller.supportedInterfaceOrientationMask = VezozShellRootViewController().supportedInterfaceOrientations;
                      m_Overlay.rootViewController = controller;
                  }
                  m_Overlay.rootViewController.view = MakeButton(b);
                  m_Overlay.frame = RectOf(frame);
                  m_Overlay.hidden = NO;
                });
            }

            void HideOverlayWindow() override
            {
                OnMain(^{
                  m_Overlay.hidden = YES;
                });
            }

            float NativeScale() override { return static_cast<float>([UIScreen mainScreen].nativeScale); }
            bool IsPhone() override { return [UIDevice currentDevice].userInterfaceIdiom == UIUserInterfaceIdiomPhone; }
            void Log(const std::string& line) override { NSLog(@"%s", line.c_str()); }

        private:
            // The button drawn from the portable geometry; a tap reaches the plug-in.
            static UIButton* MakeButton(const nativeservices::RecordButtonShape& b)
            {
                UIButton* button = [UIButton buttonWithType:UIButtonTypeCustom];
                [button addAction:[UIAction actionWithHandler:^(UIAction*) {
                          Plugin().onButton();
                        }]
                    forControlEvents:UIControlEventTouchUpInside];
                button.frame = RectOf(b.frame);
                button.clipsToBounds = YES;
                button.layer.cornerRadius = b.cornerRadius;
                button.layer.borderColor = [UIColor whiteColor].CGColor;
                button.layer.borderWidth = b.borderWidth;
                button.layer.shadowColor = [UIColor blackColor].CGColor;
                button.layer.shadowOpacity = b.shadowOpacity;
                button.layer.shadowOffset = CGSizeMake(0, 0);
                button.layer.shadowPath = [UIBezierPath bezierPathWithOvalInRect:RectOf(b.shadowOval)].CGPath;
                button.layer.masksToBounds = NO;
                CAShapeLayer* circle = [CAShapeLayer layer];
                circle.path = [UIBezierPath bezierPathWithOvalInRect:RectOf(b.circle)].CGPath;
                circle.fillColor = [UIColor redColor].CGColor;
                circle.hidden = b.circleHidden;
                CAShapeLayer* square = [CAShapeLayer layer];
                square.path = [UIBezierPath bezierPathWithRoundedRect:RectOf(b.square) cornerRadius:b.squareCornerRadius].CGPath;
                square.fillColor = [UIColor redColor].CGColor;
                square.hidden = b.squareHidden;
                [button.layer addSublayer:circle];
                [button.layer addSublayer:square];
                return button;
            }

            VezozReplayKitDelegate* m_Delegate;
            RPPreviewViewController* m_Preview = nil;
            RPBroadcastController* m_Broadcast = nil;
            UIPopoverController* m_Popover = nil;
            UIWindow* m_Overlay = nil;
        };
    }

    std::shared_ptr<nativeservices::ScreenRecorder> MakeIosScreenRecorder() { return std::make_shared<IosScreenRecorder>(); }
}
